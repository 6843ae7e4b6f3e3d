// The main window's "Debug view" page: its list, and the origin, Start and
// Stop fields whose rules the core's DebugAddressFields carry out.
#include <QLineEdit>

#include "ui/DebugView.h"
#include "ui/MainWindow.h"

namespace lumenprobe::ui {

namespace {

QString FromLatin1(const std::string& text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }

// Writes a field only when its text differs, so the field being typed in
// keeps its cursor.
void ShowText(QLineEdit* edit, const std::string& text)
{
    const QString shown = FromLatin1(text);
    if (edit->text() != shown) edit->setText(shown);
}

}  // namespace

void Tmainform::ShowAddressFields()
{
    ShowText(originEdit_, addressFields_.OriginText());
    ShowText(addressEdit_, addressFields_.OriginText());
    ShowText(startEdit_, addressFields_.StartText());
    ShowText(stopEdit_, addressFields_.StopText());
}

void Tmainform::ConnectAddressFields()
{
    auto text = [](const QString& t) { return t.toLatin1().toStdString(); };
    for (QLineEdit* origin : {originEdit_, addressEdit_})
        connect(origin, &QLineEdit::textEdited, this, [this, text](const QString& t) {
            addressFields_.OriginChanged(text(t));
            ShowAddressFields();
        });
    connect(startEdit_, &QLineEdit::textEdited, this,
            [this, text](const QString& t) { addressFields_.StartChanged(text(t)); });
    connect(stopEdit_, &QLineEdit::textEdited, this,
            [this, text](const QString& t) { addressFields_.StopChanged(text(t)); });
    connect(startEdit_, &QLineEdit::editingFinished, this, [this] {
        addressFields_.StartLeft();
        ShowAddressFields();
        if (ActivePage() == kPageDebug) RefreshActivePage();
    });
    connect(stopEdit_, &QLineEdit::editingFinished, this, [this] {
        addressFields_.StopLeft(view_.bytes.size());
        ShowAddressFields();
        if (ActivePage() == kPageDebug) RefreshActivePage();
    });
}

void Tmainform::RefreshDebugView()
{
    EnablePageAction(ActionId::Hex);
    const bool hex = Flag("SystemVariablesHexadecimal");
    debugView_->Show(view_.bytes, addressFields_.Range(), hex);
    const bool rows = debugView_->RowCount() > 0;
    EnablePageAction(ActionId::CopyHexDebugEdit, rows);
    EnablePageAction(ActionId::Print, rows);
}

}  // namespace lumenprobe::ui
