#include "gui/widgets/qt_user_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

#include "gui/widgets/dialog_units.h"
#include "gui/widgets/qt_text.h"

namespace {

std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path.toStdString();
}

const QString kAllFiles = QStringLiteral("All Files (*)");

// Ends with the key that is let go, so its release does not reach the window below. Escape or
// closing it picks nothing.
class PressKeyDialog : public QDialog {
  public:
    explicit PressKeyDialog(QWidget* parent) : QDialog(parent) {
        setWindowTitle(QStringLiteral("Press a Key"));
        setSizeGripEnabled(true);
        QFont font = this->font();
        font.setPointSize(8);
        resize(DialogUnits(font).size(247, 161));
    }
    std::uint32_t key = 0;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            reject();
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (event->isAutoRepeat()) {
            return;
        }
        key = VirtualKeyFromQt(event->key());
        if (key != 0) {
            accept();
        }
    }
};

}  // namespace

std::uint32_t VirtualKeyFromQt(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<std::uint32_t>(key);  // letters and digits share their codes
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return 0x70 + static_cast<std::uint32_t>(key - Qt::Key_F1);
    }
    switch (key) {
        case Qt::Key_Space:
            return 0x20;
        case Qt::Key_Shift:
            return 0x10;
        case Qt::Key_Control:
            return 0x11;
        case Qt::Key_Alt:
            return 0x12;
        case Qt::Key_Tab:
            return 0x09;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 0x0D;
        case Qt::Key_Backspace:
            return 0x08;
        case Qt::Key_Left:
            return 0x25;
        case Qt::Key_Up:
            return 0x26;
        case Qt::Key_Right:
            return 0x27;
        case Qt::Key_Down:
            return 0x28;
        case Qt::Key_Insert:
            return 0x2D;
        case Qt::Key_Delete:
            return 0x2E;
        case Qt::Key_Home:
            return 0x24;
        case Qt::Key_End:
            return 0x23;
        case Qt::Key_PageUp:
            return 0x21;
        case Qt::Key_PageDown:
            return 0x22;
        case Qt::Key_Semicolon:
        case Qt::Key_Colon:
            return 0xBA;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            return 0xBB;  // the default cheat device button
        case Qt::Key_Comma:
        case Qt::Key_Less:
            return 0xBC;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return 0xBD;
        case Qt::Key_Period:
        case Qt::Key_Greater:
            return 0xBE;
        case Qt::Key_Slash:
        case Qt::Key_Question:
            return 0xBF;
        case Qt::Key_QuoteLeft:
        case Qt::Key_AsciiTilde:
            return 0xC0;
        case Qt::Key_BracketLeft:
        case Qt::Key_BraceLeft:
            return 0xDB;
        case Qt::Key_Backslash:
        case Qt::Key_Bar:
            return 0xDC;
        case Qt::Key_BracketRight:
        case Qt::Key_BraceRight:
            return 0xDD;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl:
            return 0xDE;
        default:
            return 0;
    }
}

MsgAnswer QtUserDialogs::message(std::string_view caption, std::string_view text,
                                 MsgButtons buttons) {
    QMessageBox::StandardButtons shown = QMessageBox::Ok;
    switch (buttons) {
        case MsgButtons::Ok:
            shown = QMessageBox::Ok;
            break;
        case MsgButtons::OkCancel:
            shown = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case MsgButtons::YesNo:
            shown = QMessageBox::Yes | QMessageBox::No;
            break;
        case MsgButtons::YesNoCancel:
            shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    const QMessageBox::Icon icon =
        caption == "Error"
            ? QMessageBox::Critical
            : (buttons == MsgButtons::Ok ? QMessageBox::Information : QMessageBox::Question);
    QMessageBox box(icon, Text(caption), Text(text), shown, owner_.data());
    switch (box.exec()) {
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        case QMessageBox::Ok:
            return MsgAnswer::Ok;
        default:
            return MsgAnswer::Cancel;
    }
}

QString FileFilter(FileKind kind) {
    switch (kind) {
        case FileKind::Preset:
            return QStringLiteral("Preset files (*.preset);;") + kAllFiles;
        case FileKind::CodeDatabase:
            return QStringLiteral("Code databases (*.db);;") + kAllFiles;
        case FileKind::Dump:
            return QStringLiteral("Dumps (*.bin);;") + kAllFiles;
        case FileKind::CheatFile:
            return QStringLiteral("Cheat files (*.cht *.txt *.cheats);;") + kAllFiles;
        case FileKind::SearchFile:
            return QStringLiteral("Search files (search*.bin);;") + kAllFiles;
        case FileKind::Any:
            break;
    }
    return kAllFiles;
}

std::optional<std::string> QtUserDialogs::openFile(FileKind kind) {
    return Chosen(
        QFileDialog::getOpenFileName(owner_.data(), QString(), QString(), FileFilter(kind)));
}

std::optional<std::string> QtUserDialogs::saveFile(FileKind kind) {
    return Chosen(
        QFileDialog::getSaveFileName(owner_.data(), QString(), QString(), FileFilter(kind)));
}

std::optional<SaveChoice> QtUserDialogs::saveFileAs(const std::vector<SaveForm>& forms,
                                                    std::string_view checkBox, bool checked) {
    QFileDialog dialog(owner_.data());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList filters;
    for (const SaveForm& form : forms) {
        filters << QStringLiteral("%1 (*.%2)").arg(Text(form.name), Text(form.extension));
    }
    dialog.setNameFilters(filters);
    QCheckBox* box = nullptr;
    if (!checkBox.empty()) {
        // A desktop's own dialog takes no widget of ours: Qt's does.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        box = new QCheckBox(Text(checkBox), &dialog);
        box->setObjectName(QStringLiteral("SaveCheckBox"));
        box->setChecked(checked);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            grid->addWidget(box, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    SaveChoice choice;
    choice.path = dialog.selectedFiles().front().toStdString();
    choice.form = static_cast<std::size_t>(
        std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter())));
    choice.checked = box != nullptr && box->isChecked();
    return choice;
}

std::optional<std::string> QtUserDialogs::browseFolder() {
    return Chosen(QFileDialog::getExistingDirectory(owner_.data()));
}

std::optional<std::uint32_t> QtUserDialogs::pressKey() {
    PressKeyDialog dialog(owner_.data());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.key;
}

std::optional<std::string> QtUserDialogs::askText(std::string_view caption, std::string_view prompt,
                                                  std::string_view initial) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        owner_.data(), QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())),
        QString::fromUtf8(prompt.data(), static_cast<qsizetype>(prompt.size())), QLineEdit::Normal,
        QString::fromUtf8(initial.data(), static_cast<qsizetype>(initial.size())), &ok);
    if (!ok) {
        return std::nullopt;
    }
    return text.toStdString();
}
