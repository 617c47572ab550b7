#pragma once

// A settings pane's controls driven as a user would, and the settings record as the preferences
// file holds it, for the pane view tests.
#include "Foundation/Base64.h"
#include "Foundation/FileSystem.h"
#include "Foundation/UserDefaults.h"
#include "PalemDesign/Components/PalemToggle.h"
#include "Store/SettingsStore.h"
#include "Views/Settings/ChoicePicker.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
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

// Every text a pane shows or speaks: its labels, its buttons' texts and accessible names, and its
// pickers' entries.
inline QStringList shownTexts(const QWidget& pane) {
    QStringList texts;
    for (auto* label : pane.findChildren<QLabel*>())
        texts << label->text();
    for (auto* button : pane.findChildren<QAbstractButton*>())
        texts << button->text() << button->accessibleName();
    for (auto* picker : pane.findChildren<QComboBox*>())
        for (int i = 0; i < picker->count(); ++i)
            texts << picker->itemText(i);
    return texts;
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
