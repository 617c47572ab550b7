#pragma once

#include "PrivateFunctions/PrivateFunctions.h"
#include "X11/X11Clients.h"

#include <any>
#include <map>
#include <mutex>
#include <string>

namespace ferrow::platform::x11 {

// The private functions that have an X11 meaning: Spaces are the EWMH desktops (Space id =
// desktop index + 1, all of one type under the main display, since a desktop spans every
// monitor), the main connection, and an element's window. The others are missing unless another
// part of the backend adds them.
class X11Symbols final : public privatefunctions::SymbolResolver {
public:
    // The connection id the Space functions answer to.
    static constexpr std::int32_t connectionID = 1;

    explicit X11Symbols(X11Clients& clients);

    std::any lookup(std::string_view name) const override;
    // Adds or replaces a function: `function` holds the std::function of the name's signature.
    void add(std::string name, std::any function);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::any, std::less<>> functions_;
};

} // namespace ferrow::platform::x11
