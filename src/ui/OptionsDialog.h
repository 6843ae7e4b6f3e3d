// "Options ...": the settings no toolbar reaches (listing indentation, icon
// size, checksums and the loading options). The dialog edits a copy of the
// values; the window stores them and applies the icon size itself.
#pragma once

#include <QDialog>

#include <string>

#include "document/Settings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QTreeWidget;

namespace lumenprobe::ui {

struct OptionValues {
    int indentationWidth = 1;
    bool autoSelectScreen = true;
    bool implodeTzxGroups = true;
    bool calcCrc32 = true;
    int iconScaling = 0;  // 0 small, 1 medium, 2 large
    bool pzxCompatibility = true;
    std::string autoExpandValues;
    bool autoExpandFiles = true;
    bool see6912BlocksAsScreens = true;

    bool operator==(const OptionValues&) const = default;
};

// The values the dialog edits, as the window's settings hold them.
OptionValues OptionValuesOf(const Settings& settings);
// Writes them back; an indentation width out of the table's bounds is not
// taken.
void StoreOptionValues(const OptionValues& values, Settings& settings);

class Toptionsform : public QDialog {
    Q_OBJECT
public:
    // The pages of the page list, in the order they are stacked.
    enum Page { ListingPage, DisplayPage, ScreenDetectionPage, BlockSettingsPage };

    explicit Toptionsform(const OptionValues& values, QWidget* parent = nullptr);

    // Sets every control from the values, as the dialog does when it opens;
    // the sizes edit takes its enabled state here and nowhere else.
    void Fill(const OptionValues& values);
    // The values as the controls show them.
    OptionValues TakeValues() const;

    QTreeWidget* Tree() const { return tree_; }
    QStackedWidget* PageList() const { return pages_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    QWidget* BuildListingPage();
    QWidget* BuildDisplayPage();
    QWidget* BuildScreenDetectionPage();
    QWidget* BuildBlockSettingsPage();
    void BuildTree();

    QTreeWidget* tree_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QSpinBox* indentationWidth_ = nullptr;
    QRadioButton* iconButtons_[3] = {};
    QCheckBox* calcCrc32_ = nullptr;
    QCheckBox* see6912BlocksAsScreens_ = nullptr;
    QCheckBox* autoExpandFiles_ = nullptr;
    QLineEdit* autoExpandValues_ = nullptr;
    QCheckBox* autoSelectScreen_ = nullptr;
    QCheckBox* pzxCompatibility_ = nullptr;
    QCheckBox* implodeTzxGroups_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

// Shows the dialog modally over the parent with the values filled in; on
// "OK" the values are replaced by the dialog's and the result is true, on
// "Cancel" or closing they stay as they were.
bool EditOptions(QWidget* parent, OptionValues& values);

}  // namespace lumenprobe::ui
