// The options dialog, driven through its controls on the offscreen platform,
// and the round trip of its values through the window's settings.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include "document/Settings.h"
#include "ui/OptionsDialog.h"

using namespace lumenprobe;
using namespace lumenprobe::ui;

namespace {

// Every value different from the built-in defaults.
OptionValues Flipped()
{
    return {.indentationWidth = 5,
            .autoSelectScreen = false,
            .implodeTzxGroups = false,
            .calcCrc32 = false,
            .iconScaling = 2,
            .pzxCompatibility = false,
            .autoExpandValues = "6144",
            .autoExpandFiles = false,
            .see6912BlocksAsScreens = false};
}

// Looks a control up by object name among all of the dialog's descendants, since findChild
// searches recursively by default; a missing name stops the whole run through qFatal instead of
// handing back a null pointer that would crash a later line less clearly.
template <typename T>
T* Control(const QWidget& dialog, const char* name)
{
    T* control = dialog.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("no control %s", name);
    return control;
}

// QAbstractButton::click emits the same signals as a mouse click and toggles a checkable button,
// so a check box flips and a radio button becomes checked.
void Click(const QWidget& dialog, const char* name) { Control<QAbstractButton>(dialog, name)->click(); }

// The Base role is the background of the edit's text area, which tells a usable edit, painted
// white, from one painted in the dialog's button face colour.
QColor Base(const QLineEdit* edit) { return edit->palette().color(QPalette::Base); }

}  // namespace

// Qt test cases for the options dialog, each private slot a separate test run by the Qt test
// framework on the offscreen platform.
class OptionsDialogTests : public QObject {
    Q_OBJECT

private slots:
    // Each control, changed as a user changes it, reaches its own setting
    // under the setting's own name and reads back from there unchanged.
    void optionsControlsRoundTripThroughSettings()
    {
        // One single-control change: the settings key it must reach, the action that makes it on a
        // shown dialog, and the exact text stored under that key afterwards.
        struct Case {
            const char* setting;
            std::function<void(const QWidget&)> change;
            const char* stored;
        };
        // Each check box case expects "0" after one click, so the defaults these cases start from
        // have every such box ticked.
        const Case cases[] = {
            {"IndentationWidth", [](const QWidget& d) { Control<QSpinBox>(d, "indentationWidth")->setValue(7); },
             "7"},
            {"IconScaling", [](const QWidget& d) { Click(d, "mediumIcons"); }, "Medium"},
            {"IconScaling", [](const QWidget& d) { Click(d, "largeIcons"); }, "Large"},
            {"CalcCRC32", [](const QWidget& d) { Click(d, "calcCrc32"); }, "0"},
            {"See6912BlocksAsScreens", [](const QWidget& d) { Click(d, "see6912BlocksAsScreens"); }, "0"},
            {"AutoExpandFiles", [](const QWidget& d) { Click(d, "autoExpandFiles"); }, "0"},
            {"AutoExpandValues",
             [](const QWidget& d) {
                 // The edit starts with the default text, and keyClicks types at the cursor, so it
                 // is cleared first to make the stored text exactly the typed one.
                 auto* edit = Control<QLineEdit>(d, "autoExpandValues");
                 edit->clear();
                 QTest::keyClicks(edit, QStringLiteral("6911; 12288"));
             },
             "6911; 12288"},
            {"AutoSelectScreen", [](const QWidget& d) { Click(d, "autoSelectScreen"); }, "0"},
            {"PZXCompatibilityMode", [](const QWidget& d) { Click(d, "pzxCompatibility"); }, "0"},
            {"ImplodeTZXGroups", [](const QWidget& d) { Click(d, "implodeTzxGroups"); }, "0"},
        };
        // The starting values are whatever an empty Settings reads back as, so the cases rely on
        // the built-in defaults.
        const OptionValues defaults = OptionValuesOf(Settings());
        for (const Case& c : cases) {
            // A fresh dialog per case keeps one case's change from leaking into the next.
            Toptionsform dialog(defaults);
            dialog.show();
            c.change(dialog);
            const OptionValues taken = dialog.TakeValues();
            Settings settings;
            // Stored is compared as raw text, which pins both the key name and the text written
            // for the value, e.g. "Medium" for the middle icon size.
            StoreOptionValues(taken, settings);
            QVERIFY2(settings.Stored(c.setting) == c.stored, c.setting);
            // Reading back through OptionValuesOf must yield exactly what the dialog handed over.
            QVERIFY2(OptionValuesOf(settings) == taken, c.setting);
            // Nothing but the one setting changed.
            Settings expected;
            expected.Set(c.setting, c.stored);
            // A Settings holding only that one key must read back as the same values, which fails
            // if the change moved any other value away from its default.
            QVERIFY2(OptionValuesOf(expected) == taken, c.setting);
        }
        // Filled and taken back untouched, every value survives, for the
        // defaults and for their opposites.
        for (const OptionValues& values : {defaults, Flipped()}) {
            // No control is touched here, so TakeValues must return exactly what the constructor
            // filled in.
            Toptionsform dialog(values);
            QVERIFY(dialog.TakeValues() == values);
            Settings settings;
            StoreOptionValues(values, settings);
            QVERIFY(OptionValuesOf(settings) == values);
        }
        // A damaged icon scaling reads as small icons.
        Settings damaged;
        damaged.Set("IconScaling", "Huge");
        // An unrecognised icon scaling text falls back to 0 rather than failing.
        QCOMPARE(OptionValuesOf(damaged).iconScaling, 0);
    }

    // "OK" hands the dialog's values back; "Cancel" and closing keep the
    // old ones, whatever was changed.
    void optionsOkTakesCancelKeeps()
    {
        QWidget parent;
        // A shown and exposed parent with known geometry lets the dialog's position be measured
        // against its centre.
        parent.setGeometry(100, 80, 900, 700);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        enum class Leave { Ok, Cancel, Close };
        for (const Leave leave : {Leave::Ok, Leave::Cancel, Leave::Close}) {
            OptionValues values = OptionValuesOf(Settings());
            const OptionValues before = values;
            // Looked at while the dialog runs, checked once it has gone.
            bool seen = false;
            QString title;
            bool tool = false;
            QSize size;
            QPoint offCentre;
            // The zero-delay timer fires only once EditOptions enters the dialog's modal loop, so
            // activeModalWidget is the dialog; if it is not, seen stays false and the check below
            // fails.
            QTimer::singleShot(0, &parent, [&] {
                auto* dialog = qobject_cast<Toptionsform*>(QApplication::activeModalWidget());
                if (!dialog) return;
                seen = true;
                title = dialog->windowTitle();
                tool = dialog->windowFlags().testFlag(Qt::Tool);
                size = dialog->size();
                offCentre = dialog->geometry().center() - parent.geometry().center();
                // Flipped differs in every field, so any value leaking back after Cancel or Close
                // is caught.
                dialog->Fill(Flipped());
                switch (leave) {
                case Leave::Ok: dialog->OkButton()->click(); break;
                case Leave::Cancel: dialog->CancelButton()->click(); break;
                case Leave::Close: dialog->close(); break;
                }
            });
            // EditOptions blocks until the dialog is gone; the values are expected to change only
            // when it returns true.
            const bool confirmed = EditOptions(&parent, values);
            QVERIFY(seen);
            QCOMPARE(title, QStringLiteral("Options ..."));
            QVERIFY(tool);
            QCOMPARE(size, QSize(525, 330));
            // The Manhattan length of the centre offset, e.g. (12, -9) gives 21, allows a few
            // pixels for window frames while still catching a dialog placed anywhere else.
            QVERIFY2(offCentre.manhattanLength() < 40, "not centred on its parent");
            QCOMPARE(confirmed, leave == Leave::Ok);
            QVERIFY(values == (leave == Leave::Ok ? Flipped() : before));
        }
    }

    // The sizes edit takes its state when the dialog opens and keeps it
    // while the check box is ticked or cleared.
    void optionsSizesEditStateIsSetOnOpening()
    {
        // Both starting states are tried, since the edit's colour differs between enabled and
        // disabled.
        for (const bool on : {false, true}) {
            OptionValues values = OptionValuesOf(Settings());
            values.autoExpandFiles = on;
            Toptionsform dialog(values);
            dialog.show();
            auto* sizes = Control<QLineEdit>(dialog, "autoExpandValues");
            const QColor face = dialog.palette().color(QPalette::Button);
            QCOMPARE(sizes->isEnabled(), on);
            QCOMPARE(Base(sizes), on ? QColor(Qt::white) : face);
            // Ticking or clearing the box while the dialog is open must leave the edit as it was
            // opened, e.g. with on false the box becomes ticked but the edit stays disabled and
            // grey.
            Click(dialog, "autoExpandFiles");
            QCOMPARE(sizes->isEnabled(), on);
            QCOMPARE(Base(sizes), on ? QColor(Qt::white) : face);
            // Opened again with the box as it was left.
            dialog.Fill(dialog.TakeValues());
            QCOMPARE(sizes->isEnabled(), !on);
            QCOMPARE(Base(sizes), !on ? QColor(Qt::white) : face);
        }
    }

    // The tree stands fully expanded, and each node brings up its page.
    void optionsTreeNodesShowTheirPages()
    {
        Toptionsform dialog(OptionValuesOf(Settings()));
        dialog.show();
        struct Node {
            const char* caption;
            const char* parent;
            const char* page;
        };
        // Listed in the pre-order that QTreeWidgetItemIterator walks: each parent followed by its
        // children; a null parent stands for a top-level node.
        static const Node kNodes[] = {
            {"Basic options", nullptr, "listingPage"},
            {"Basic listing", "Basic options", "listingPage"},
            {"View options", nullptr, "displayPage"},
            {"Display options", "View options", "displayPage"},
            {"File options", nullptr, "screenDetectionPage"},
            {"Automatic screen block detection", "File options", "screenDetectionPage"},
            {"Block settings", "File options", "blockSettingsPage"},
        };
        QTreeWidget* tree = dialog.Tree();
        // Before any node is selected, the listing page is shown.
        QCOMPARE(dialog.PageList()->currentWidget()->objectName(), QStringLiteral("listingPage"));
        std::vector<QTreeWidgetItem*> items;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) items.push_back(*it);
        QCOMPARE(items.size(), std::size(kNodes));
        for (std::size_t i = 0; i < items.size(); ++i) {
            const QTreeWidgetItem* item = items[i];
            QCOMPARE(item->text(0), QString::fromLatin1(kNodes[i].caption));
            // For a top-level node both sides become null strings and compare equal.
            QCOMPARE(item->parent() ? item->parent()->text(0) : QString(), QString::fromLatin1(kNodes[i].parent));
            // Only nodes with children are checked, because expansion means nothing for a leaf.
            if (item->childCount() > 0) QVERIFY(item->isExpanded());
        }
        // Walked backwards, so that each node but the first changes the page.
        for (std::size_t i = items.size(); i-- > 0;) {
            // Selecting a node as a user would must leave the stacked widget on the page named for
            // it.
            tree->setCurrentItem(items[i]);
            QCOMPARE(dialog.PageList()->currentWidget()->objectName(), QString::fromLatin1(kNodes[i].page));
        }
    }

    // Captions, headings and hints as the user reads them.
    void optionsCaptionsAndHints()
    {
        // The dialog is not shown; only texts, ranges and the label buddy are read.
        Toptionsform dialog(OptionValuesOf(Settings()));
        // The PZX and TZX group check boxes share this one hint.
        const QString exploding =
            QStringLiteral("enable/disable automatic block exploding for other files after loading");
        struct Expected {
            const char* name;
            const char* caption;
            // Left empty for controls that must carry no tooltip at all.
            QString hint;
        };
        const Expected controls[] = {
            {"smallIcons", "Small icons (16 x 16 pixels) and fonts", {}},
            {"mediumIcons", "Medium icons (24 x 24 pixels) and fonts", {}},
            {"largeIcons", "Large icons (32 x 32 pixels) and fonts", {}},
            {"calcCrc32", "Calculate checksums for file display", {}},
            {"see6912BlocksAsScreens", "see 6912 bytes blocks as screens",
             QStringLiteral("sees all blocks with 6912 bytes as screen blocks")},
            {"autoExpandFiles", "auto-expand following blocks to 6912:",
             QStringLiteral("enable/disable automatic block expanding for following sizes")},
            {"autoSelectScreen", "auto-select first screen block", QStringLiteral("auto-select the first screen block")},
            {"pzxCompatibility", "enable PZX compatibility mode", exploding},
            {"implodeTzxGroups", "implode group blocks when loading TZX files", exploding},
            {"ok", "OK", {}},
            {"cancel", "Cancel", {}},
        };
        for (const Expected& e : controls) {
            auto* button = Control<QAbstractButton>(dialog, e.name);
            QCOMPARE(button->text(), QString::fromLatin1(e.caption));
            QCOMPARE(button->toolTip(), e.hint);
        }
        QCOMPARE(Control<QLineEdit>(dialog, "autoExpandValues")->toolTip(),
                 QStringLiteral("enter values, separated by semicolons"));
        auto* indentation = Control<QSpinBox>(dialog, "indentationWidth");
        // The indentation width is held to 1 through 8.
        QCOMPARE(indentation->minimum(), 1);
        QCOMPARE(indentation->maximum(), 8);

        // Each page's labels must appear in this order and no others, since the lists are compared
        // whole.
        const std::pair<const char*, QStringList> labels[] = {
            {"listingPage", {QStringLiteral("Basic listing options"), QStringLiteral("Indentation width:")}},
            {"displayPage", {QStringLiteral("Layout style:")}},
            {"screenDetectionPage", {QStringLiteral("Automatic screen block detection:")}},
            {"blockSettingsPage", {QStringLiteral("Block settings:")}},
        };
        for (const auto& [page, texts] : labels) {
            QStringList found;
            // findChildren searches recursively, so labels nested in layouts or group boxes on the
            // page are counted too.
            for (const QLabel* label : Control<QWidget>(dialog, page)->findChildren<QLabel*>()) found << label->text();
            QCOMPARE(found, texts);
        }
        // The buddy link lets the label's text focus the spin box; the label's presence is already
        // proven by the listing page check above.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("Indentation width:")) QCOMPARE(label->buddy(), indentation);
    }
};

// Hands the test object to the caller, who owns it through the unique_ptr.
std::unique_ptr<QObject> MakeOptionsDialogTests() { return std::make_unique<OptionsDialogTests>(); }

#include "OptionsDialogTests.moc"
