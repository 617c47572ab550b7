#pragma once

// A settings pane's controls driven as a user would, and the settings record as the preferences
// file holds it, for the pane view tests.
#include "Foundation/Base64.h"
#include "Foundation/FileSystem.h"
#include "Foundation/UserDefaults.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "Store/SettingsStore.h"
#include "Views/Settings/ChoicePicker.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <system_error>

namespace ferrow::testing {

inline void pumpQt() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A click on the switch itself, where the toggle takes clicks.
inline void clickToggle(palem::PalemToggle* toggle) {
    ASSERT_NE(toggle, nullptr);
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->switchRect().center().toPoint());
    pumpQt();
}

// A picker moved to its last entry from the keyboard, as a user would without opening it.
inline void pickLast(ChoicePicker* picker) {
    ASSERT_NE(picker, nullptr);
    picker->setFocus();
    QTest::keyClick(picker, Qt::Key_End);
    pumpQt();
}

// The settings record in the preferences file now, after the domain wrote what it holds;
// null when there is none.
inline nlohmann::json storedSettings(platform::FileUserDefaults& domain,
                                     const std::filesystem::path& file) {
    domain.flush();
    std::error_code error;
    auto bytes = platform::fs::readFile(file, error);
    if (!bytes)
        return nullptr;
    auto document = nlohmann::json::parse(bytes->begin(), bytes->end());
    auto record =
        platform::base64::decode(document[SettingsStore::settingsKey]["data"].get<std::string>());
    if (!record)
        return nullptr;
    return nlohmann::json::parse(record->begin(), record->end());
}

} // namespace ferrow::testing
