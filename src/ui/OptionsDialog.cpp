/*
 * Builds the "Options ..." dialog and moves its values between the window's Settings and the
 * controls. OptionValuesOf reads the stored text into an OptionValues. Toptionsform shows it on
 * four stacked pages, chosen from a tree beside them, and TakeValues reads the controls back.
 * StoreOptionValues writes the result out as text, with flags as "1" or "0". EditOptions ties
 * these together for one modal opening, and the caller's values change only on OK. Each tree item
 * holds the stack index of its page, so the stack must be filled in the order of Page.
 */
#include "ui/OptionsDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <vector>

#include "ui/HelpLayer.h"

namespace lumenprobe::ui {

namespace {

// Help topic number handed to SetHelpContext for this dialog.
constexpr int kHelpContext = 160;
// The dialog's client size at design scale.
constexpr int kDesignWidth = 525, kDesignHeight = 330;

// "IconScaling" as stored, by level.
const char* const kIconScalingNames[] = {"Small", "Medium", "Large"};

// One tooltip shared by both check boxes of the block settings page.
const char* const kBlockExplodingHint = "enable/disable automatic block exploding for other files after loading";

// Makes a label with the label's own default font plus bold; the label has no parent until a
// layout takes it.
QLabel* Heading(const char* text)
{
    auto* label = new QLabel(QString::fromLatin1(text));
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Sets the object name and hands back the same pointer with its own type, so a widget can be
// created, named and stored in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Check box with a caption and, only when hint is not null, a tooltip.
QCheckBox* CheckBox(const char* name, const char* caption, const char* hint = nullptr)
{
    auto* box = Named(new QCheckBox(QString::fromLatin1(caption)), name);
    if (hint) box->setToolTip(QString::fromLatin1(hint));
    return box;
}

// Creates an empty page and returns its vertical layout through the reference; the layout is
// installed on the page, so the page owns whatever the caller adds to it.
QWidget* MakePage(const char* name, QVBoxLayout*& layout)
{
    auto* page = Named(new QWidget, name);
    layout = new QVBoxLayout(page);
    return page;
}

}  // namespace

// Reads each option by its settings name. IndentationWidth goes through an int cast with no range
// check here; the spin box clamps it to 1..8 when Fill sets it.
OptionValues OptionValuesOf(const Settings& settings)
{
    OptionValues v;
    v.indentationWidth = int(settings.Integer("IndentationWidth"));
    v.autoSelectScreen = settings.Boolean("AutoSelectScreen");
    v.implodeTzxGroups = settings.Boolean("ImplodeTZXGroups");
    v.calcCrc32 = settings.Boolean("CalcCRC32");
    // Any other text is read as small icons, as the window reads it.
    const std::string scaling = settings.Text("IconScaling");
    // Exact comparison: "Medium" gives 1 and "Large" gives 2, while "medium" in lower case falls
    // through to 0.
    v.iconScaling = scaling == kIconScalingNames[1] ? 1 : scaling == kIconScalingNames[2] ? 2 : 0;
    v.pzxCompatibility = settings.Boolean("PZXCompatibilityMode");
    v.autoExpandValues = settings.Text("AutoExpandValues");
    v.autoExpandFiles = settings.Boolean("AutoExpandFiles");
    v.see6912BlocksAsScreens = settings.Boolean("See6912BlocksAsScreens");
    return v;
}

// Writes every field back as text: the width in decimal, each flag as "1" or "0", the icon level
// as its name and the expand sizes as typed.
void StoreOptionValues(const OptionValues& values, Settings& settings)
{
    const auto flag = [&settings](const char* name, bool on) { settings.Set(name, on ? "1" : "0"); };
    settings.Set("IndentationWidth", std::to_string(values.indentationWidth));
    flag("AutoSelectScreen", values.autoSelectScreen);
    flag("ImplodeTZXGroups", values.implodeTzxGroups);
    flag("CalcCRC32", values.calcCrc32);
    // Any level other than 1 or 2 is stored as "Small", so a level of 5 reads index 0 of the name
    // table and never indexes past it.
    const int level = values.iconScaling == 1 || values.iconScaling == 2 ? values.iconScaling : 0;
    settings.Set("IconScaling", kIconScalingNames[level]);
    flag("PZXCompatibilityMode", values.pzxCompatibility);
    settings.Set("AutoExpandValues", values.autoExpandValues);
    flag("AutoExpandFiles", values.autoExpandFiles);
    flag("See6912BlocksAsScreens", values.see6912BlocksAsScreens);
}

// All four pages are built before the tree, because BuildTree connects to pages_ and selects its
// first item at once; Fill runs last, when every control it sets exists.
Toptionsform::Toptionsform(const OptionValues& values, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Toptionsform"));
    // A tool window with a title and a close box, resizable.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Options ..."));
    SetHelpContext(this, kHelpContext);

    pages_ = Named(new QStackedWidget, "pages");
    // Stacked in the order of Page.
    pages_->addWidget(BuildListingPage());
    pages_->addWidget(BuildDisplayPage());
    pages_->addWidget(BuildScreenDetectionPage());
    pages_->addWidget(BuildBlockSettingsPage());

    tree_ = Named(new QTreeWidget, "tree");
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    BuildTree();

    splitter_ = Named(new QSplitter(Qt::Horizontal), "splitter");
    splitter_->addWidget(tree_);
    splitter_->addWidget(pages_);
    splitter_->setChildrenCollapsible(false);
    // Only the page side grows when the dialog is resized, and neither side can be dragged down to
    // nothing.
    splitter_->setStretchFactor(1, 1);
    // Wide enough for the longest node, "Automatic screen block detection".
    splitter_->setSizes({230, kDesignWidth - 230});

    ok_ = Named(new QPushButton(QStringLiteral("OK")), "ok");
    // As the default button, OK is what Enter in a field triggers.
    ok_->setDefault(true);
    cancel_ = Named(new QPushButton(QStringLiteral("Cancel")), "cancel");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    // The stretch comes first so that OK and Cancel sit at the right edge.
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    // The splitter takes all spare height, and the button row keeps its natural height.
    layout->addWidget(splitter_, 1);
    layout->addLayout(buttons);

    Fill(values);
    // At design scale this is 525 by 330, and the splitter divides the 525 into 230 for the tree
    // and 295 for the pages.
    resize(kDesignWidth, kDesignHeight);
}

void Toptionsform::BuildTree()
{
    // One row per tree item. A node's parent must come earlier in kNodes, since its item is looked
    // up in items by that index.
    struct Node {
        const char* caption;
        int parent;  // index of the parent node, -1 for a top-level node
        Page page;
    };
    // Top-level nodes carry a page too, so selecting "File options" shows the same page as
    // "Automatic screen block detection". "Block settings" is the second child of "File options"
    // (parent 4).
    static const Node kNodes[] = {
        {"Basic options", -1, ListingPage},
        {"Basic listing", 0, ListingPage},
        {"View options", -1, DisplayPage},
        {"Display options", 2, DisplayPage},
        {"File options", -1, ScreenDetectionPage},
        {"Automatic screen block detection", 4, ScreenDetectionPage},
        {"Block settings", 4, BlockSettingsPage},
    };
    std::vector<QTreeWidgetItem*> items;
    for (const Node& node : kNodes) {
        auto* item = node.parent < 0 ? new QTreeWidgetItem(tree_) : new QTreeWidgetItem(items[node.parent]);
        item->setText(0, QString::fromLatin1(node.caption));
        // The page number stored in the item is used directly as the stack index.
        item->setData(0, Qt::UserRole, int(node.page));
        items.push_back(item);
    }
    tree_->expandAll();
    // current can be null when the tree loses its current item; the page shown then stays as it
    // is.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current) pages_->setCurrentIndex(current->data(0, Qt::UserRole).toInt());
    });
    // Selecting after connecting runs the handler once, so the tree and the stack agree from the
    // start.
    tree_->setCurrentItem(items.front());
}

QWidget* Toptionsform::BuildListingPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = MakePage("listingPage", layout);
    layout->addWidget(Heading("Basic listing options"));
    indentationWidth_ = Named(new QSpinBox, "indentationWidth");
    // Fill clamps values outside 1..8 through the spin box, so a stored 0 shows, and comes back,
    // as 1.
    indentationWidth_->setRange(1, 8);
    auto* label = new QLabel(QStringLiteral("Indentation width:"));
    label->setBuddy(indentationWidth_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(indentationWidth_);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}

QWidget* Toptionsform::BuildDisplayPage()
{
    static const char* const kNames[] = {"smallIcons", "mediumIcons", "largeIcons"};
    static const char* const kCaptions[] = {"Small icons (16 x 16 pixels) and fonts",
                                            "Medium icons (24 x 24 pixels) and fonts",
                                            "Large icons (32 x 32 pixels) and fonts"};
    QVBoxLayout* layout = nullptr;
    QWidget* page = MakePage("displayPage", layout);
    layout->addWidget(Heading("Layout style:"));
    // Button ids 0..2 equal the icon levels, and iconButtons_ is indexed the same way; the group
    // is exclusive, so only one stays checked.
    auto* group = new QButtonGroup(page);
    for (int i = 0; i < 3; ++i) {
        iconButtons_[i] = Named(new QRadioButton(QString::fromLatin1(kCaptions[i])), kNames[i]);
        group->addButton(iconButtons_[i], i);
        layout->addWidget(iconButtons_[i]);
    }
    layout->addSpacing(8);
    calcCrc32_ = CheckBox("calcCrc32", "Calculate checksums for file display");
    layout->addWidget(calcCrc32_);
    layout->addStretch(1);
    return page;
}

QWidget* Toptionsform::BuildScreenDetectionPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = MakePage("screenDetectionPage", layout);
    layout->addWidget(Heading("Automatic screen block detection:"));
    see6912BlocksAsScreens_ = CheckBox("see6912BlocksAsScreens", "see 6912 bytes blocks as screens",
                                       "sees all blocks with 6912 bytes as screen blocks");
    layout->addWidget(see6912BlocksAsScreens_);
    autoExpandFiles_ = CheckBox("autoExpandFiles", "auto-expand following blocks to 6912:",
                                "enable/disable automatic block expanding for following sizes");
    layout->addWidget(autoExpandFiles_);
    autoExpandValues_ = Named(new QLineEdit, "autoExpandValues");
    autoExpandValues_->setToolTip(QStringLiteral("enter values, separated by semicolons"));
    // The sizes sit under the check box that switches them.
    auto* sizes = new QHBoxLayout;
    sizes->addSpacing(20);
    sizes->addWidget(autoExpandValues_, 1);
    layout->addLayout(sizes);
    autoSelectScreen_ =
        CheckBox("autoSelectScreen", "auto-select first screen block", "auto-select the first screen block");
    layout->addWidget(autoSelectScreen_);
    layout->addStretch(1);
    return page;
}

QWidget* Toptionsform::BuildBlockSettingsPage()
{
    QVBoxLayout* layout = nullptr;
    QWidget* page = MakePage("blockSettingsPage", layout);
    layout->addWidget(Heading("Block settings:"));
    pzxCompatibility_ = CheckBox("pzxCompatibility", "enable PZX compatibility mode", kBlockExplodingHint);
    layout->addWidget(pzxCompatibility_);
    implodeTzxGroups_ =
        CheckBox("implodeTzxGroups", "implode group blocks when loading TZX files", kBlockExplodingHint);
    layout->addWidget(implodeTzxGroups_);
    layout->addStretch(1);
    return page;
}

void Toptionsform::Fill(const OptionValues& values)
{
    indentationWidth_->setValue(values.indentationWidth);
    // Same bound as StoreOptionValues, so an out-of-range level checks Small instead of indexing
    // past iconButtons_.
    const int level = values.iconScaling == 1 || values.iconScaling == 2 ? values.iconScaling : 0;
    iconButtons_[level]->setChecked(true);
    calcCrc32_->setChecked(values.calcCrc32);
    see6912BlocksAsScreens_->setChecked(values.see6912BlocksAsScreens);
    autoExpandFiles_->setChecked(values.autoExpandFiles);
    autoExpandValues_->setText(QString::fromStdString(values.autoExpandValues));
    autoSelectScreen_->setChecked(values.autoSelectScreen);
    pzxCompatibility_->setChecked(values.pzxCompatibility);
    implodeTzxGroups_->setChecked(values.implodeTzxGroups);

    // The sizes edit follows the check box only from one opening to the
    // next: ticking the box while the dialog is open leaves it as it is. A
    // disabled edit shows the button face, an enabled one white.
    const bool sizesOn = values.autoExpandFiles;
    autoExpandValues_->setEnabled(sizesOn);
    QPalette palette = autoExpandValues_->palette();
    palette.setColor(QPalette::Base, sizesOn ? QColor(Qt::white) : palette.color(QPalette::Button));
    autoExpandValues_->setPalette(palette);
}

// Every field of OptionValues is read from its control, so none of the struct's defaults survives
// into the result.
OptionValues Toptionsform::TakeValues() const
{
    OptionValues v;
    v.indentationWidth = indentationWidth_->value();
    // With neither medium nor large checked, the level is 0.
    v.iconScaling = iconButtons_[1]->isChecked() ? 1 : iconButtons_[2]->isChecked() ? 2 : 0;
    v.calcCrc32 = calcCrc32_->isChecked();
    v.see6912BlocksAsScreens = see6912BlocksAsScreens_->isChecked();
    v.autoExpandFiles = autoExpandFiles_->isChecked();
    // The sizes text is returned as typed; nothing here parses or checks the semicolon list.
    v.autoExpandValues = autoExpandValues_->text().toStdString();
    v.autoSelectScreen = autoSelectScreen_->isChecked();
    v.pzxCompatibility = pzxCompatibility_->isChecked();
    v.implodeTzxGroups = implodeTzxGroups_->isChecked();
    return v;
}

bool EditOptions(QWidget* parent, OptionValues& values)
{
    // A dialog of its own per opening: nothing of a cancelled edit is left
    // over for the next.
    Toptionsform dialog(values, parent);
    // exec blocks until OK, Cancel or close, and only Accepted copies the controls back into
    // values.
    if (dialog.exec() != QDialog::Accepted) return false;
    values = dialog.TakeValues();
    return true;
}

}  // namespace lumenprobe::ui
