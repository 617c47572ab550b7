/*
 * Builds the binary form of an XSETTINGS property in either byte order, for tests that need
 * settings data. The constructor writes a 12-byte header, and each added setting appends its head
 * and value and then raises the count in that header. The bytes are thus complete after every
 * call, and calls can be chained.
 */
#pragma once

#include "X11/XSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ferrow::testing {

// An _XSETTINGS_SETTINGS property as a settings manager writes it, setting by setting.
class XSettingsBytes {
public:
    explicit XSettingsBytes(bool bigEndian = false, std::uint32_t serial = 7)
        : bigEndian_(bigEndian) {
        bytes_ = {std::uint8_t(bigEndian ? 1 : 0), 0, 0, 0};
        card(serial, 4);
        // The number of settings, rewritten by counted().
        card(0, 4);
    }

    XSettingsBytes& integer(const std::string& name, std::int32_t value) {
        head(0, name);
        card(static_cast<std::uint32_t>(value), 4);
        return counted();
    }
    XSettingsBytes& string(const std::string& name, const std::string& value) {
        head(1, name);
        card(value.size(), 4);
        padded(value);
        return counted();
    }
    XSettingsBytes& color(const std::string& name, platform::x11::XSettingColor value) {
        head(2, name);
        // Blue comes before green, as the XSETTINGS format has it.
        for (std::uint16_t channel : {value.red, value.blue, value.green, value.alpha})
            card(channel, 2);
        return counted();
    }
    // Every setting in the value, in its order.
    XSettingsBytes& all(const platform::x11::XSettings& settings) {
        for (const auto& [name, value] : settings.values) {
            if (const auto* number = std::get_if<std::int32_t>(&value))
                integer(name, *number);
            else if (const auto* text = std::get_if<std::string>(&value))
                string(name, *text);
            else
                color(name, std::get<platform::x11::XSettingColor>(value));
        }
        return *this;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    void card(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            // 0x0102 in two bytes becomes 02 01, or 01 02 when big-endian.
            const int shift = 8 * (bigEndian_ ? width - 1 - i : i);
            bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    void padded(const std::string& text) {
        bytes_.insert(bytes_.end(), text.begin(), text.end());
        // Fills up to a multiple of 4: 5 characters get 3 zeros, and the outer remainder gives 4
        // characters none.
        bytes_.resize(bytes_.size() + (4 - text.size() % 4) % 4, 0);
    }
    void head(std::uint8_t type, const std::string& name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        card(name.size(), 2);
        padded(name);
        card(3, 4); // last-change serial
    }
    XSettingsBytes& counted() {
        ++count_;
        // The count follows the byte order mark with its 3 fillers and the 4-byte serial.
        const auto at = bytes_.begin() + 8;
        for (int i = 0; i < 4; ++i)
            at[i] = static_cast<std::uint8_t>(count_ >> (8 * (bigEndian_ ? 3 - i : i)));
        return *this;
    }

    bool bigEndian_;
    std::uint32_t count_ = 0;
    std::vector<std::uint8_t> bytes_;
};

} // namespace ferrow::testing
