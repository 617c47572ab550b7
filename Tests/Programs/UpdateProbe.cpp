// Prints the version file that lies beside this executable: shows which install tree runs.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

int main() {
    auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path();
    std::ifstream file(folder / "version");
    std::string version;
    std::getline(file, version);
    std::cout << (version.empty() ? "none" : version) << '\n';
    return 0;
}
