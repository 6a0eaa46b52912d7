// qt_dialogs.cpp: message boxes, the open-file dialog and opening a page or web address with the
// desktop's default program. Dialogs are modal and the program's ticks go on behind them.
// LIMITATIONS: message boxes show no icon; the file dialog is Qt's own (the same on every desktop);
// a chosen file whose name has no Shift-JIS spelling is refused as if the dialog were cancelled.
#include <unistd.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <cctype>
#include <cstring>

#include "platform/linux/linux_text.h"
#include "platform/qt/qt_backend.h"

namespace {

constexpr uint32_t BOX_BUTTONS_MASK = 0x0F;

// A Yes/No box on Windows cannot be closed without an answer: neither its frame nor Escape ends it.
class NeedsAnswer : public QObject {
   public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    }
};

// Turns the Windows filter list (label NUL pattern NUL ... NUL) into Qt's name filters: "label (patterns)".
QStringList name_filters(const char* filter) {
    QStringList filters;
    for (const char* p = filter; p && *p;) {
        const char* label = p;
        const char* pattern = label + std::strlen(label) + 1;
        if (!*pattern) break;
        p = pattern + std::strlen(pattern) + 1;
        QStringList patterns = qt_text(pattern).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& one : patterns) {
            one = one.trimmed();
            if (one == QLatin1String("*.*")) one = QStringLiteral("*");  // on Windows it matches every name
        }
        filters << qt_text(label) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

bool is_web_address(const char* target) {
    for (const char* p = target; *p; ++p) {
        if (*p == ':') return p != target && std::strncmp(p, "://", 3) == 0;
        if (!std::isalnum((unsigned char)*p) && *p != '+' && *p != '-' && *p != '.') return false;
    }
    return false;
}

}  // namespace

int plat_message_box(PlatWindow* owner, const char* text, const char* caption, uint32_t type) {
    const bool yes_no = (type & BOX_BUTTONS_MASK) == BOX_YESNO;
    QPointer<QMessageBox> box = new QMessageBox(qt_owner_widget(owner));
    box->setWindowTitle(qt_text(caption));
    box->setTextFormat(Qt::PlainText);
    box->setText(qt_text(text));
    if (yes_no) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(QMessageBox::Yes);
        box->setWindowFlag(Qt::WindowCloseButtonHint, false);
        box->installEventFilter(new NeedsAnswer(box));
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    int result;
    {
        QtModalScope modal;
        result = box->exec();
    }
    if (!box) return 0;  // the owner window was destroyed while the box was open
    delete box;
    if (!yes_no) return ANSWER_OK;
    return result == QMessageBox::Yes ? ANSWER_YES : ANSWER_NO;
}

bool plat_open_file_dialog(PlatWindow* owner, const char* filter, char* buffer, int buffer_size,
                           uint32_t flags, const char* title) {
    if (!buffer || buffer_size <= 0) return false;
    QPointer<QFileDialog> dialog = new QFileDialog(qt_owner_widget(owner), qt_text(title));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(flags & ASK_FILEMUSTEXIST ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    const QStringList filters = name_filters(filter);
    if (!filters.isEmpty()) dialog->setNameFilters(filters);

    // The dialog opens in the folder of the initial file name; without one, in the current folder.
    const QString initial = QString::fromStdString(native_path(buffer));
    if (!initial.isEmpty()) {
        const QFileInfo file(initial);
        if (file.dir().exists()) dialog->setDirectory(file.absolutePath());
        dialog->selectFile(file.fileName());
    } else {
        dialog->setDirectory(QDir::currentPath());
    }

    int result;
    {
        QtModalScope modal;
        result = dialog->exec();
    }
    if (!dialog) return false;
    const QStringList chosen = dialog->selectedFiles();
    delete dialog;
    if (result != QDialog::Accepted || chosen.isEmpty()) return false;

    const std::string native = chosen.first().toStdString();
    const std::string path = core_path(native);
    // A name that Shift-JIS cannot spell would come back as a different, wrong path; a path longer
    // than the buffer would be cut. Either way the buffer keeps what it held, as Windows does.
    if (native_path(path.c_str()) != native || path.size() + 1 > size_t(buffer_size)) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

void plat_shell_open(PlatWindow*, const char* target) {
    if (!target || !*target) return;
    if (is_web_address(target)) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(cp932_to_utf8(target))));
        return;
    }
    std::string file = native_path(target);
    if (file.empty() || access(file.c_str(), F_OK) != 0) return;
    if (file[0] != '/') file = QDir::currentPath().toStdString() + "/" + file;
    // The address carries the name's bytes percent-encoded, so a folder name that is no UTF-8 still
    // names this file and no other.
    const QByteArray bytes(file.data(), qsizetype(file.size()));
    QDesktopServices::openUrl(QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode));
}
