#pragma once

#include "Helpers/System/PrivateAPI.h"
#include "Protocols/WindowListing.h"
#include "Screens/Screens.h"
#include "WindowServer/WindowServer.h"

namespace ferrow {

// Lists windows, Spaces and displays from the screens, the public window list and, when present,
// the private Space functions. Keeps nothing between calls; without the Space functions it lists
// only the on-screen windows and no Spaces.
class WindowServerListing final : public WindowListing {
public:
    WindowServerListing(const platform::screens::Screens& screens,
                        const platform::cg::WindowServer& windowServer,
                        const PrivateAPI& privateAPI);

    WindowServerSnapshot snapshot() const override;

private:
    void addDisplays(WindowServerSnapshot& snapshot) const;
    std::vector<ListedWindow> describedWindows() const;

    const platform::screens::Screens& screens_;
    const platform::cg::WindowServer& windowServer_;
    const PrivateAPI& privateAPI_;
};

} // namespace ferrow
