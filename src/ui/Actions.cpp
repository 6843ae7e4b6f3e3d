/*
 * Holds the one table of main-window action definitions and turns each row into a QAction owned by
 * the registry. ActionDefinition indexes the table by the enum's value, so the rows must follow
 * ActionId's order. The registry constructor reads each row's caption, object name, shortcut,
 * hint, help context and toggle kind. It attaches the picture from ActionIcon and puts the token
 * and text-colouring toggles into their groups. Actions are stored by id, so operator[] finds them
 * directly, while ByName searches by the object name from the table.
 */
#include "ui/Actions.h"

#include <QAction>
#include <QActionGroup>

#include "ui/ActionIcons.h"

namespace lumenprobe::ui {

const std::array<ActionDef, kActionCount>& ActionTable()
{
    using A = ActionId;
    using T = Toggle;
    // Built on the first call and kept for the rest of the program; a function-local static is
    // initialised only once, even when several threads call. The rows must list every ActionId in
    // declaration order, because ActionDefinition takes row number id without checking that row's
    // id field.
    static const std::array<ActionDef, kActionCount> table = {{
        {A::FileOpen, "FileOpenAction", "File", "&Open ...", "Ctrl+O", 2000, "opens a file from disk", T::None, false},
        {A::FileSaveAsScreen, "FileSaveAsScreenAction", "File", "&Save screen as ...", "Ctrl+S", 2040,
         "saves the current screen as SCR file", T::None, true},
        {A::ShowFile, "ShowFileAction", "File", "Toggle &file display", "Ctrl+F", 2010, "toggles the file display",
         T::Check, false},
        {A::PreviousBlock, "PreviousBlockAction", "File", "Select &previous datablock", "", 2012,
         "selects the previous visible datablock", T::None, false},
        {A::NextBlock, "NextBlockAction", "File", "Select &next datablock", "", 2015,
         "selects the next visible datablock", T::None, false},
        {A::Print, "PrintAction", "File", "&Print ...", "", 0, "Opens the printer dialog", T::None, true},
        {A::Exit, "ExitAction", "File", "E&xit", "Ctrl+Q", 2100, "Exit program", T::None, false},
        {A::SendScreenToBrackenspinner, "SendScreenToBrackenspinnerAction", "File",
         "Send SCREEN$ to Brackenspinner's clipboard", "", 0, "sends the current SCREEN$ to Brackenspinner", T::None,
         true},
        {A::SendScreenToFenwright, "SendScreenToFenwrightAction", "File", "Send SCREEN$ to Fenwright", "", 0,
         "sends the current SCREEN$ to Fenwright", T::None, true},
        {A::SendScreenToQuillerbright, "SendScreenToQuillerbrightAction", "File", "Send SCREEN$ to Quillerbright", "",
         0, "sends the current SCREEN$ to Quillerbright", T::None, true},
        {A::EditFont, "EditFontAction", "Edit", "Select &font ...", "", 2095, "select display font", T::None, true},
        {A::EditCopyText, "EditCopyTextAction", "Edit", "&Copy text", "Ctrl+C", 2110,
         "copy text edit content to clipboard", T::None, true},
        {A::CopyHexDebugEdit, "CopyHexDebugEditAction", "Edit", "Copy byte/debug editor's content", "", 2111,
         "copy byte/debug editor's content to clipboard", T::None, true},
        {A::Token48, "token48action", "View", "Spectrum 4&8k tokens", "", 2080,
         "displays the BASIC listing in 48k mode", T::TokenSet, true},
        {A::Token128, "token128action", "View", "Spectrum &128k tokens", "", 2082,
         "displays the BASIC listing in 128k mode", T::TokenSet, true},
        {A::TokenBeta3, "tokenbeta3action", "View", "BetaBasic &3 tokens", "", 2085,
         "displays the BASIC listing in BetaBasic 3 mode", T::TokenSet, true},
        {A::TokenBeta4, "tokenbeta4action", "View", "BetaBasic &4 tokens", "", 2090,
         "displays the BASIC listing in BetaBasic 4 mode", T::TokenSet, true},
        {A::Rem, "remaction", "View", "toggle &REM line display", "Alt+R", 2070, "toggle REM lines display", T::Check,
         true},
        {A::Line0, "line0Action", "View", "toggle line 0 display", "", 2071, "toggle line 0 display", T::Check, true},
        {A::Structured, "structuredaction", "View", "toggle s&tructured listing", "Alt+S", 2072,
         "toggle structured listing", T::Check, true},
        {A::Indentation, "indentationaction", "View", "toggle &indentation listing", "Alt+I", 2075,
         "toggle listing indentation", T::Check, true},
        {A::Grid, "gridaction", "View", "toggle &colours grid", "Alt+G", 2030, "toggle colour grid", T::Check, true},
        {A::ScreensColours, "screens_coloursaction", "View", "toggle co&lours", "Alt+C", 2032,
         "toggle colour attributes", T::Check, true},
        {A::TextEditColours, "textedit_coloursaction", "View", "toggle co&lours", "", 2097, "toggle colour attributes",
         T::TextColouring, true},
        {A::TextEditSyntaxHighlight, "textedit_syntaxhighlightaction", "View", "toggle s&yntax highlighting", "", 2098,
         "toggle syntax highlighting effects", T::TextColouring, true},
        {A::BASinListing, "BASinListingAction", "View", "toggle BASin compatible &listing", "", 2096,
         "toggle BASin compatible listing", T::Check, true},
        {A::Blinking, "blinkingaction", "View", "toggle &blinking", "Alt+B", 2035, "toggle blinking", T::Check, true},
        {A::ScreensStretch, "screens_stretchaction", "View", "stretch SCREEN$ to window size", "", 2025,
         "toggles the stretching to window size", T::Check, true},
        {A::PicViewStretch, "picview_stretchaction", "View", "stretch picture to window size", "", 2130,
         "toggles the stretching to window size", T::Check, true},
        {A::PicViewProportional, "picview_proportionalaction", "View", "toggle &proportional stretching", "", 2135,
         "toggles the proportional stretching", T::Check, true},
        {A::Hex, "hexaction", "View", "&hexadecimal", "Alt+H", 2120, "show values hexadecimal", T::Check, true},
        {A::HexEditLessColumns, "hexedit_lesscolumnsaction", "View", "&decrease columns count", "", 2140,
         "decrease column count", T::None, true},
        {A::HexEditMoreColumns, "hexedit_morecolumnsaction", "View", "&increase columns count", "", 2141,
         "increase column count", T::None, true},
        {A::Options, "OptionsAction", "Tools", "&Options ...", "Alt+O", 2055, "opens the options dialog", T::None,
         false},
        {A::HelpContext, "HelpContextAction", "Help", "&Context help", "", 2060, "context help", T::Check, false},
        {A::About, "AboutAction", "Help", "About Lumenprobe...", "", 0, "shows about dialog", T::None, false},
    }};
    return table;
}

// Indexes by the enum's value, so FileOpen is row 0 and About is row 35.
const ActionDef& ActionDefinition(ActionId id) { return ActionTable()[std::size_t(id)]; }

ActionRegistry::ActionRegistry(QObject* parent) : QObject(parent)
{
    tokenGroup_ = new QActionGroup(this);
    // With Exclusive, checking one token set unchecks the others, and clicking the checked one
    // leaves it checked. Once any token set is on, one stays on.
    tokenGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // Colours and syntax highlighting exclude each other, but both may be off.
    textColouringGroup_ = new QActionGroup(this);
    textColouringGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);

    for (const ActionDef& def : ActionTable()) {
        // Parented to the registry, which owns every action and deletes them along with itself.
        auto* action = new QAction(QString::fromLatin1(def.caption), this);
        action->setObjectName(QString::fromLatin1(def.objectName));
        // An empty shortcut text is skipped, leaving the action with no key. QKeySequence parses
        // the text in its portable form.
        if (*def.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(def.shortcut)));
        const QString hint = QString::fromLatin1(def.hint);
        action->setToolTip(hint);
        action->setStatusTip(hint);
        // The help context is carried as a dynamic property named by kHelpContextProperty; it is 0
        // for rows with no context.
        action->setProperty(kHelpContextProperty, def.helpContext);
        // Every picture is drawn in code, once per action, during construction.
        action->setIcon(ActionIcon(def.id));
        action->setIconVisibleInMenu(true);
        switch (def.toggle) {
        case Toggle::None: break;
        case Toggle::Check: action->setCheckable(true); break;
        case Toggle::TokenSet:
            action->setCheckable(true);
            tokenGroup_->addAction(action);
            break;
        case Toggle::TextColouring:
            action->setCheckable(true);
            textColouringGroup_->addAction(action);
            break;
        }
        // Stored by the definition's id rather than its loop position, so operator[] returns the
        // matching action.
        actions_[std::size_t(def.id)] = action;
    }
}

QAction* ActionRegistry::ByName(const QString& objectName) const
{
    // A linear search over the 36 actions, returning nullptr when no object name matches.
    for (QAction* a : actions_)
        if (a->objectName() == objectName) return a;
    return nullptr;
}

}  // namespace lumenprobe::ui
