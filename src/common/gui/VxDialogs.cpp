/*
 * Wraps Qt's file, font and input dialogs in calls that return true on OK and write the choice
 * into their arguments. Every file call builds a request for runFileDialog. runFileDialog turns a
 * bar-separated filter string into Qt name filters, runs a TFileDialog owned by DialogOwner(), and
 * reports failures through an optional error string rather than exceptions. When opening,
 * TFileDialog checks typed names itself. InputBoxEx lays out its form by hand, in units taken from
 * the font.
 */
#include "VxDialogs.h"

#include "VxApp.h"
#include "VxLog.h"
#include "VxMsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// The system's multiply-and-divide: the nearest integer, halves away from zero.
int mulDiv(int number, int numerator, int denominator)
{
    const qint64 product = qint64(number) * numerator;
    const qint64 half = denominator / 2;
    // For example, (7, 6, 4) gives 42 + 2 = 44, divided by 4 is 11. (-7, 6, 4) gives -44 / 4 =
    // -11. (5, 1, 2) gives 3.
    return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

// "Text Files(*.txt)|*.txt|All Files|*.*" as Qt name filters. A description that already
// shows its patterns in brackets is not given them twice; "*.*" also matches names without a
// dot, as it does on Windows.
QStringList nameFilters(const QString &Filter)
{
    static const QRegularExpression shownPatterns(u"\\s*\\([^()]*\\)\\s*$"_s);
    QStringList filters;
    const QStringList parts = Filter.split(u'|');
    // Pairs are read as description then patterns. A trailing description with no pattern part is
    // ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts.at(i);
        // For example, "Text Files(*.txt)" becomes "Text Files". With "*.txt", that pair gives
        // "Text Files (*.txt)", and "All Files|*.*" gives "All Files (*)".
        description.remove(shownPatterns);
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == u"*.*"_s)
                pattern = u"*"_s;
        }
        filters.append(u"%1 (%2)"_s.arg(description.trimmed(), patterns.join(u' ')));
    }
    return filters;
}

bool failed(const QString &what, const QString &reason, QString *Error)
{
    LogException(what + u": "_s + reason);
    if (Error)
        *Error = reason;
    return false;
}

// Opening, it takes a typed name as it stands when a file has that name, and with the default
// extension only when none has; a list of typed names is taken whole, each checked. Qt's own
// dialog would add the extension first ("notes" opens "notes.txt" or fails), and drop from a
// typed list every name that names no file. Saving, it is Qt's dialog.
class TFileDialog final : public QFileDialog
{
public:
    TFileDialog(QWidget *parent, const QString &DefaultExt)
        : QFileDialog(parent)
        , m_defaultExt(DefaultExt)
    { }

    // What accept() found; empty when the dialog chose itself.
    [[nodiscard]] const QStringList &typedFiles() const { return m_files; }

    void accept() override
    {
        m_files.clear();
        auto *edit = findChild<QLineEdit *>(u"fileNameEdit"_s);
        // Names are checked here only when opening with Qt's own widget found. Saving, an empty
        // line, or a missing edit leaves everything to Qt's accept.
        const QStringList names
            = edit && acceptMode() == AcceptOpen ? typedNames(edit->text()) : QStringList();
        if (names.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        QStringList files;
        for (const QString &name : names) {
            const QString file = existingFile(name);
            if (file.isEmpty()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("%1\nFile not found.\nPlease verify the correct file "
                                        "name was given.")
                                         .arg(name));
                // The first name that matches no file keeps the dialog open, and no file is
                // returned.
                return;
            }
            if (QFileInfo(file).isDir()) {
                // A typed folder opens in the dialog, as Qt does, instead of being returned.
                setDirectory(file);
                edit->clear();
                return;
            }
            files.append(file);
        }
        m_files = files;
        // QDialog::accept is called, not QFileDialog's, so Qt does not check the names again or
        // reorder them.
        QDialog::accept();
    }

private:
    // "name" or the quoted names of a list: "a.txt" "b".
    static QStringList typedNames(const QString &Text)
    {
        if (!Text.contains(u'"'))
            return Text.isEmpty() ? QStringList() : QStringList { Text };
        QStringList names;
        // For example, "a.txt" "b" splits into "", "a.txt", " ", "b" and "". Odd positions hold
        // the quoted names, and empty quotes are skipped.
        const QStringList parts = Text.split(u'"');
        for (qsizetype i = 1; i < parts.size(); i += 2) {
            if (!parts.at(i).isEmpty())
                names.append(parts.at(i));
        }
        return names;
    }

    // The file Name stands for in the shown folder: itself, else with the default extension;
    // empty when neither exists.
    QString existingFile(const QString &Name) const
    {
        QString path = Name;
        if (path == u"~"_s || path.startsWith(u"~/"_s))
            path.replace(0, 1, QDir::homePath());
        // An absolute name is kept as it is. A relative one is resolved against the shown folder,
        // and cleanPath drops "." and "..".
        path = QDir::cleanPath(directory().absoluteFilePath(path));
        if (QFileInfo::exists(path))
            return path;
        // The extension is tried only when the name has no dot, so "notes.old" never becomes
        // "notes.old.txt".
        if (!m_defaultExt.isEmpty() && !QFileInfo(path).fileName().contains(u'.')) {
            const QString withExt = path + u'.' + m_defaultExt;
            if (QFileInfo::exists(withExt))
                return withExt;
        }
        return {};
    }

    QString m_defaultExt;
    QStringList m_files;
};

struct TFileDialogRequest
{
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    QFileDialog::FileMode mode = QFileDialog::ExistingFile;
    QString fileName;
    QString initialDir;
    QString filter;
    // Counted from 1, as the filter string lists its pairs.
    int filterIndex = 1;
    QString defaultExt;
    QString title;
};

struct TFileDialogResult
{
    QStringList files;
    // 0 when the chosen filter is not among the ones set.
    int filterIndex = 0;
};

// Runs the dialog; false on Cancel. Raises nothing the callers must know of: failures come back
// through *Error.
bool runFileDialog(const TFileDialogRequest &request, TFileDialogResult &result,
                   const QString &what, QString *Error)
{
    if (Error)
        Error->clear();
    // QFileDialog is a widget, so without a QApplication the call reports an error instead of
    // running.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return failed(what, u"no graphical application is running"_s, Error);
    try {
        const QString defaultExt
            = request.defaultExt.startsWith(u'.') ? request.defaultExt.mid(1) : request.defaultExt;
        const bool open = request.accept == QFileDialog::AcceptOpen;
        // The extension is passed only when opening. For saving it goes to setDefaultSuffix below.
        TFileDialog dialog(DialogOwner(), open ? defaultExt : QString());
        dialog.setAcceptMode(request.accept);
        dialog.setFileMode(request.mode);
        // Callers ask their own overwrite question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        if (!request.title.isEmpty())
            dialog.setWindowTitle(request.title);
        if (!open && !defaultExt.isEmpty())
            dialog.setDefaultSuffix(defaultExt);
        const QStringList filters = nameFilters(request.filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // An index of 0 or one past the last filter selects the first filter.
            dialog.selectNameFilter(filters.value(request.filterIndex - 1, filters.first()));
        }
        if (!request.initialDir.isEmpty())
            dialog.setDirectory(request.initialDir);
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Typed names checked by accept() take precedence. Otherwise Qt's own selection is used.
        result.files = dialog.typedFiles().isEmpty() ? dialog.selectedFiles() : dialog.typedFiles();
        // indexOf gives -1 when no filter matches, which becomes 0, and callers then keep their
        // index.
        result.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        return !result.files.isEmpty();
    } catch (const std::exception &e) {
        return failed(what, QString::fromStdString(e.what()), Error);
    }
}

} // namespace

bool InputBoxEx(const QString &Caption, const QString &Prompt, QString &Value, int MinWidth,
                int MinHeight)
{
    QDialog form(DialogOwner());
    form.setWindowTitle(Caption);
    form.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                        | Qt::WindowCloseButtonHint);
    const QFontMetrics metrics(form.font());
    const QString letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
    // The average width of the 52 letters. h counts quarters of it and v counts eighths of the
    // line height. With a width of 7, h(50) = (350 + 2) / 4 = 88.
    const int unitX = metrics.horizontalAdvance(letters) / 52;
    const int unitY = metrics.height();
    const auto h = [unitX](int n) { return mulDiv(n, unitX, 4); };
    const auto v = [unitY](int n) { return mulDiv(n, unitY, 8); };

    const int marginX = h(7);
    const int marginY = v(7);
    auto *label = new QLabel(Prompt, &form);
    label->setObjectName(u"Prompt"_s);
    label->move(marginX, marginY);
    label->resize(label->sizeHint());
    // The form is at least MinWidth wide. It is wider when the prompt plus both margins needs
    // more.
    const int clientWidth = std::max(label->width() + 2 * marginX, MinWidth);

    auto *edit = new QLineEdit(Value, &form);
    edit->setObjectName(u"Edit"_s);
    edit->setGeometry(marginX, label->y() + label->height() + v(3), clientWidth - 2 * marginX,
                      edit->sizeHint().height());
    edit->selectAll();

    const int buttonWidth = h(50);
    const int buttonHeight = v(14);
    const int buttonTop = edit->y() + edit->height() + marginY;
    auto *ok = new QPushButton(QObject::tr("OK"), &form);
    ok->setObjectName(u"OKButton"_s);
    // Both buttons end one margin from the right edge, with h(4) between them.
    ok->setGeometry(clientWidth - marginX - 2 * buttonWidth - h(4), buttonTop, buttonWidth,
                    buttonHeight);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QObject::tr("Cancel"), &form);
    cancel->setObjectName(u"CancelButton"_s);
    cancel->setGeometry(ok->x() + buttonWidth + h(4), buttonTop, buttonWidth, buttonHeight);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    // A MinHeight of 0 leaves the height to the content alone.
    const int clientHeight = std::max(cancel->y() + cancel->height() + marginY, MinHeight);
    form.setFixedSize(clientWidth, clientHeight);
    edit->setFocus();
    if (form.exec() != QDialog::Accepted)
        return false;
    // Value is changed only on OK, and the text is taken as typed.
    Value = edit->text();
    return true;
}

bool InputQueryStr(const QString &Prompt, QString &Value)
{
    // 320 is the smallest width, and the height follows the content.
    return InputBoxEx(AppTitle(), Prompt, Value, 320, 0);
}

bool ExecFileDialog(QString &FileName, bool IsOpen, const QString &InitialDir,
                    const QString &Filter, int FilterIndex, const QString &DefaultExt,
                    const QString &Title, QString *Error)
{
    TFileDialogRequest request { IsOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave,
                                 IsOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile,
                                 FileName,
                                 InitialDir,
                                 Filter,
                                 FilterIndex,
                                 DefaultExt,
                                 Title };
    TFileDialogResult result;
    if (!runFileDialog(request, result, u"ExecFileDialog"_s, Error))
        return false;
    // Only the first file is kept, which is enough since this mode picks a single file.
    FileName = result.files.first();
    return true;
}

bool SaveFileDialog(QString &FileName, const QString &InitialDir, const QString &DefaultExt,
                    const QString &Filter, int FilterIndex, const QString &Title, QString *Error)
{
    return ExecFileDialog(FileName, false, InitialDir, Filter, FilterIndex, DefaultExt, Title,
                          Error);
}

bool DoOpenFileDialog(QString &FileName, QStringList *Files, int &FilterIndex, bool Multi,
                      const QString &InitialDir, const QString &Filter, const QString &DefaultExt,
                      const QString &Title, QString *Error)
{
    // Cleared first, so any false return leaves the name empty.
    FileName.clear();
    TFileDialogRequest request { QFileDialog::AcceptOpen,
                                 Multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile,
                                 QString(),
                                 InitialDir,
                                 Filter,
                                 FilterIndex,
                                 DefaultExt,
                                 Title };
    TFileDialogResult result;
    if (!runFileDialog(request, result, u"DoOpenFileDialog"_s, Error))
        return false;
    // A filter that cannot be found leaves the caller's index unchanged.
    if (result.filterIndex > 0)
        FilterIndex = result.filterIndex;
    // The whole list is returned only when multiple files were asked for and a list is given.
    // Otherwise the first name goes into FileName and, if given, into the list.
    if (Multi && Files) {
        *Files = result.files;
        return true;
    }
    FileName = result.files.first();
    if (Files)
        *Files = QStringList { FileName };
    return true;
}

bool OpenFileDialog(QString &FileName, const QString &InitialDir, const QString &Filter,
                    const QString &DefaultExt, const QString &Title, int FilterIndex,
                    QString *Error)
{
    // This is a local copy, so the caller's FilterIndex is never written.
    int filterIndex = FilterIndex;
    return DoOpenFileDialog(FileName, nullptr, filterIndex, false, InitialDir, Filter, DefaultExt,
                            Title, Error);
}

bool OpenFilesDialog(QStringList &Files, int &FilterIndex, const QString &InitialDir,
                     const QString &Filter, const QString &DefaultExt, const QString &Title,
                     QString *Error)
{
    QString fileName;
    return DoOpenFileDialog(fileName, &Files, FilterIndex, true, InitialDir, Filter, DefaultExt,
                            Title, Error);
}

bool SelectFontDialog(QFont &Font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, Font, DialogOwner());
    // Font changes only on OK.
    if (ok)
        Font = chosen;
    return ok;
}
