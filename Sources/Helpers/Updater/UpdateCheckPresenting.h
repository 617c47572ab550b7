#pragma once

#include <functional>
#include <string>

namespace palem {

// Shows the outcome of a check the user asked for. Main thread.
class UpdateCheckPresenting {
public:
    enum class Choice { installOnQuit, skipThisVersion, remindLater };

    virtual ~UpdateCheckPresenting() = default;
    // A downloaded update, with the three answers; `answer` is called at most once.
    virtual void showUpdate(const std::string& displayVersion,
                            std::function<void(Choice)> answer) = 0;
    virtual void showUpToDate() = 0;
    virtual void showError(const std::string& description) = 0;
};

} // namespace palem
