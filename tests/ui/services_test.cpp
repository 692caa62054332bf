// The Qt file dialog, documents and the clipboard as the windows use them.
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QtTest>
#include <functional>
#include <memory>

#include "clipboard/clipboard.h"
#include "clipboard/qt_clipboard.h"
#include "docopen/docopen.h"
#include "docopen/helpwindow.h"
#include "docopen/qt_docopen.h"
#include "filedlg/filedlg.h"
#include "filedlg/qt_filedlg.h"
#include "msgbox/qt_msgbox.h"
#include "print/qtprinter.h"
#include "services/qt_services.h"
#include "plat/testing.h"

namespace {

// Acts on the modal windows as they come up, one step each, in order: the
// next step runs once the modal window on top is a new one of its kind.
class ModalScript : public QObject {
public:
    // One expected window: the test that recognises it and the action to run on it. The steps form
    // a queue, so a later step is not tried while an earlier one is still waiting.
    struct Step {
        std::function<bool(QWidget*)> matches;
        std::function<void(QWidget*)> act;
    };
    ModalScript& onDialog(std::function<void(QFileDialog*)> act)
    {
        // The callback is copied into both the step and its lambda, since it runs long after this
        // call has returned. The cast in the action cannot give null, because the same window has
        // already passed the cast in the match.
        steps_.push_back({[](QWidget* w) { return qobject_cast<QFileDialog*>(w) != nullptr; },
                          [act](QWidget* w) { act(qobject_cast<QFileDialog*>(w)); }});
        return *this;
    }
    ModalScript& onBox(std::function<void(QMessageBox*)> act)
    {
        steps_.push_back({[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                          [act](QWidget* w) { act(qobject_cast<QMessageBox*>(w)); }});
        return *this;
    }
    // Has to be called before the blocking show(): the timer fires from the dialog's own event
    // loop, which is the one chance to act while show() has not returned.
    void start()
    {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start();
    }
    // True once the last step has been taken off the queue. The count goes up when an action is
    // scheduled, so this says nothing about whether the action has finished.
    bool done() const { return next_ == steps_.size(); }
    const QStringList& seen() const { return seen_; }  // class names of the modal windows met

private:
    // Looks at the modal window on top every 5 ms. A window that does not fit the due step is
    // noted in seen_ and otherwise left alone, and the step stays due.
    void poll()
    {
        QWidget* top = QApplication::activeModalWidget();
        // A window stays handled as long as it remains on top. When a nested box closes, the
        // dialog below differs from last_ again and counts as new, which lets one dialog serve two
        // steps.
        if (!top || top == last_)
            return;
        // A window that is modal but not yet shown is left for a later poll; last_ is not set, so
        // it is not lost.
        if (!top->isVisible())
            return;
        seen_ << top->metaObject()->className();
        last_ = top;
        if (next_ < steps_.size() && steps_[next_].matches(top)) {
            // The step is copied out and next_ moved on before the action runs, so polls that
            // happen inside a nested window already see the following step.
            auto act = steps_[next_++].act;
            // Run outside the timer: the step may open a nested modal window.
            QTimer::singleShot(0, top, [act, top] { act(top); });
        }
    }
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    // A QPointer goes null when its window is destroyed, so a new window at the same address is
    // not taken for the old one.
    QPointer<QWidget> last_;
    QStringList seen_;
    QTimer timer_;
};

// Enters a name as the user would and confirms it. The accept is queued, so the script's action
// returns first and a warning box raised by accept() runs its loop outside that action.
void typeAndAccept(QFileDialog* d, const QString& name)
{
    // The lookup uses the object name inside Qt's own widget dialog; a native system dialog has no
    // such child, and the pointer would be null.
    d->findChild<QLineEdit*>("fileNameEdit")->setText(name);
    QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
}

void press(QMessageBox* box, QMessageBox::StandardButton which)
{
    QAbstractButton* b = box->button(which);
    // QVERIFY returns from this helper alone: the test is marked as failed, but the calling lambda
    // and the test function carry on.
    QVERIFY(b);
    QMetaObject::invokeMethod(b, "click", Qt::QueuedConnection);
}

// Stands in for the desktop: the URL handler finds open() by its name at run time, so it has to
// remain a slot that takes one QUrl.
class UrlProbe : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

}  // namespace

class ServicesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and cleanup() after it, so each test gets its
    // own folder tree and settings.
    void init()
    {
        env_ = std::make_unique<plat::testing::ScopedEnv>();
        // Drive C is mapped to the temporary folder, so C:\KAVTEST\logo in a request means
        // KAVTEST/logo below env_->path().
        env_->setSetting("Drives", "C", env_->path());
        env_->write("KAVTEST/logo/a.bmp", "BM");
        env_->write("KAVTEST/logo/UPPER.BMP", "BM");
        env_->write("KAVTEST/logo/note.txt", "x");
        env_->write("KAVTEST/index.htm", "<html></html>");
        logo_ = QString::fromStdString(env_->path()) + "/KAVTEST/logo";
    }
    void cleanup() { env_.reset(); }

    // Follows one dialog through a refused name and a good one: none.bmp raises a warning, the
    // dialog stays open, and a.bmp is then accepted.
    void openAcceptsOnlyExistingFiles()
    {
        ui::QtFileDialogs dialogs;
        ui::FileDialogRequest req;
        req.filter = "Pictures (*.bmp)|*.bmp|All files (*.*)|*.*";
        req.flags = 0x1000 | 0x800 | 0x4;
        req.initialDir = "C:\\KAVTEST\\logo";
        req.caption = "Choose a picture";
        QString shownDir, title;
        QStringList filters, warning;
        ModalScript script;
        script
            .onDialog([&](QFileDialog* d) {
                shownDir = d->directory().absolutePath();
                title = d->windowTitle();
                auto* types = d->findChild<QComboBox*>("fileTypeCombo");
                for (int i = 0; i < types->count(); ++i)
                    filters << types->itemText(i);
                typeAndAccept(d, "none.bmp");
            })
            .onBox([&](QMessageBox* box) {
                warning << box->text();
                // Once this box is gone the first dialog is on top again and the third step gets
                // it, although no second dialog was opened.
                press(box, QMessageBox::Ok);
            })
            .onDialog([&](QFileDialog* d) { typeAndAccept(d, "a.bmp"); });
        script.start();
        const ui::FileDialogResult r = dialogs.show(req);
        QVERIFY(script.done());
        QCOMPARE(shownDir, logo_);
        QCOMPARE(title, QString("Choose a picture"));
        // The filter string holds label and pattern in turn, split by bars: its four pieces become
        // two entries, and the patterns are not shown as entries of their own.
        QCOMPARE(filters, (QStringList{"Pictures (*.bmp)", "All files (*.*)"}));
        QCOMPARE(warning.size(), 1);
        QVERIFY(warning[0].contains("none.bmp"));
        QCOMPARE(QString::fromStdString(r.path), QString("C:\\KAVTEST\\logo\\a.bmp"));
        QCOMPARE(QString::fromStdString(r.title), QString("a.bmp"));
    }

    // The folder holds three files, of which a.bmp and UPPER.BMP must pass the *.bmp filter and
    // note.txt must not. The layout is judged in the same run, once the rows are there.
    void filterMatchesWithoutCaseAndColumnsFit()
    {
        ui::QtFileDialogs dialogs;
        ui::FileDialogRequest req;
        req.filter = "Pictures (*.bmp)|*.bmp";
        req.initialDir = "C:\\KAVTEST\\logo";
        QStringList listed;
        bool columnsFit = false;
        ModalScript script;
        script.onDialog([&](QFileDialog* d) {
            auto* tree = d->findChild<QTreeView*>("treeView");
            QAbstractItemModel* m = tree->model();
            // The folder and its details are read in the background.
            auto fits = [&] {
                // Two rows mean that reading and filtering are done; before that, the widths would
                // be measured against missing content.
                if (m->rowCount(tree->rootIndex()) != 2)
                    return false;
                QHeaderView* h = tree->header();
                for (int c = 0; c < h->count(); ++c) {
                    if (h->isSectionHidden(c))
                        continue;
                    // Right edge of the column against the visible width: a larger value would
                    // mean that the list has to be scrolled sideways.
                    if (h->sectionViewportPosition(c) + h->sectionSize(c) > tree->viewport()->width())
                        return false;
                    if (h->sectionSize(c) < h->sectionSizeHint(c))
                        return false;
                    if (c == 0 && h->sectionSize(c) < 200)
                        return false;
                    // The c > 0 in the loop condition leaves out the name column, which is held to
                    // the 200 pixel minimum instead; the other columns must show their whole text
                    // plus 6 pixels.
                    for (int row = 0; c > 0 && row < m->rowCount(tree->rootIndex()); ++row) {
                        const QString text = m->index(row, c, tree->rootIndex()).data().toString();
                        if (h->sectionSize(c) < tree->fontMetrics().horizontalAdvance(text) + 6)
                            return false;
                    }
                }
                return true;
            };
            // Keeps the event loop running until the layout fits or 20 seconds pass. The result is
            // checked after show() returns, because a failed check in here would leave the dialog
            // open.
            columnsFit = QTest::qWaitFor(fits, 20000);
            for (int i = 0; i < m->rowCount(tree->rootIndex()); ++i)
                listed << m->index(i, 0, tree->rootIndex()).data().toString();
            if (!qEnvironmentVariableIsEmpty("KV_SHOT"))
                d->grab().save(qEnvironmentVariable("KV_SHOT"));
            d->reject();
        });
        script.start();
        const ui::FileDialogResult r = dialogs.show(req);
        QVERIFY(script.done());
        QVERIFY(r.path.empty());
        QVERIFY(r.title.empty());
        // Sorted here so that the comparison does not depend on the order in which the dialog
        // lists its rows.
        listed.sort(Qt::CaseInsensitive);
        QCOMPARE(listed, (QStringList{"a.bmp", "UPPER.BMP"}));
        QVERIFY(columnsFit);
    }

    // Three cases on one request object: a name without extension, an existing file with and
    // without the 0x2 flag bit, and a folder that does not exist. Changes to req carry over from
    // case to case.
    void saveAddsTheDefaultExtensionAndAsksOnlyWithTheFlag()
    {
        ui::QtFileDialogs dialogs;
        ui::FileDialogRequest req;
        req.save = true;
        req.filter = "Logo files (*.fd)|*.fd";
        req.initialDir = "C:\\KAVTEST\\logo";
        req.defaultExt = "fd";
        req.flags = 0x800 | 0x4;
        {
            ModalScript script;
            script.onDialog([](QFileDialog* d) { typeAndAccept(d, "X"); });
            script.start();
            const ui::FileDialogResult r = dialogs.show(req);
            QCOMPARE(QString::fromStdString(r.path), QString("C:\\KAVTEST\\logo\\X.fd"));
            QCOMPARE(QString::fromStdString(r.title), QString("X.fd"));
        }
        // a.bmp already exists, so the runs differ in one bit: with 0x802 the question comes up
        // and Yes keeps the name, with 0x800 the same name returns without a box.
        for (bool ask : {true, false}) {
            req.flags = ask ? 0x802 : 0x800;
            req.defaultExt.clear();
            // A new script for each run, since the step position and the list of seen windows are
            // never reset.
            ModalScript script;
            QStringList question;
            script.onDialog([](QFileDialog* d) { typeAndAccept(d, "a.bmp"); });
            if (ask)
                script.onBox([&](QMessageBox* box) {
                    question << box->text();
                    press(box, QMessageBox::Yes);
                });
            script.start();
            const ui::FileDialogResult r = dialogs.show(req);
            QVERIFY(script.done());
            QCOMPARE(QString::fromStdString(r.path), QString("C:\\KAVTEST\\logo\\a.bmp"));
            QCOMPARE(script.seen().count("QMessageBox"), ask ? 1 : 0);  // the overwrite question, or none
        }
        // The folder must exist.
        req.flags = 0x800;
        ModalScript script;
        QStringList warning;
        // The typed name carries a subfolder that does not exist, so the dialog warns and stays
        // open; the last step then cancels it, which gives the empty path.
        script.onDialog([](QFileDialog* d) { typeAndAccept(d, "nosuch/y.fd"); })
            .onBox([&](QMessageBox* box) {
                warning << box->text();
                press(box, QMessageBox::Ok);
            })
            .onDialog([](QFileDialog* d) { d->reject(); });
        script.start();
        QVERIFY(dialogs.show(req).path.empty());
        QCOMPARE(warning.size(), 1);
    }

    void missingInitialFolderOpensTheCurrentOne()
    {
        QDir::setCurrent(logo_);
        ui::QtFileDialogs dialogs;
        ui::FileDialogRequest req;
        req.initialDir = "C:\\KAVTEST\\nosuch";
        req.fileName = "a.bmp";
        QString shownDir, name;
        ModalScript script;
        script.onDialog([&](QFileDialog* d) {
            shownDir = d->directory().absolutePath();
            name = d->findChild<QLineEdit*>("fileNameEdit")->text();
            d->reject();
        });
        script.start();
        dialogs.show(req);
        // Compared with the current path as Qt reports it, not with logo_, because the system may
        // return that folder with symbolic links resolved.
        QCOMPARE(shownDir, QDir::currentPath());
        QCOMPARE(name, QString("a.bmp"));
    }

    // Installs a scripted service for one scope, then none, then the Qt ones, and asks the global
    // accessor after each change who is answering.
    void serviceIsProcessWide()
    {
        ui::ScriptedFileDialogs scripted;
        // The answer has no extension, so the request's default is added: C:\x\name with cmd
        // becomes C:\x\name.cmd, and the title is its last part.
        scripted.answer("C:\\x\\name");
        {
            ui::ScopedFileDialogService scope(&scripted);
            QCOMPARE(ui::fileDialogService(), &scripted);
            ui::FileDialogRequest req;
            req.defaultExt = "cmd";
            const ui::FileDialogResult r = ui::fileDialogService()->show(req);
            QCOMPARE(r.path, std::string("C:\\x\\name.cmd"));
            QCOMPARE(r.title, std::string("name.cmd"));
        }
        QVERIFY(ui::fileDialogService() != &scripted);
        ui::setFileDialogService(nullptr);
        QVERIFY(ui::fileDialogService()->show({}).path.empty());  // no service: cancelled
        ui::installQtServices();
        QVERIFY(dynamic_cast<ui::QtFileDialogs*>(ui::fileDialogService()));
        QVERIFY(dynamic_cast<ui::QtDocumentOpener*>(ui::documentOpener()));
        QVERIFY(dynamic_cast<ui::QtClipboard*>(&ui::clipboard()));
        QVERIFY(dynamic_cast<ui::print::QtPrinterService*>(&ui::print::printers()));
        // The installed services outlive this function, so all four are taken out again before
        // another test relies on an empty slot.
        ui::print::setPrinterService(nullptr);
        ui::setDocumentOpener(nullptr);
        ui::setClipboardService(nullptr);
        ui::setFileDialogService(nullptr);
    }

    // Builds a small desktop under the temporary folder and compares the two routes: with no
    // program registered a page goes to the help window and a folder is refused; with one
    // registered both go out as URLs.
    void documentsOpenAsFileUrls()
    {
        UrlProbe probe;
        // From here on Qt passes file URLs to the probe and starts no program, so probe.urls holds
        // just what was handed to the desktop.
        QDesktopServices::setUrlHandler("file", &probe, "open");
        ui::QtDocumentOpener qt;
        ui::setDocumentOpener(&qt);
        const QString root = QString::fromStdString(env_->path());
        // A desktop of the test's own: a launcher, and first no program for
        // pages or folders, so nothing is handed over.
        const QString desk = root + "/desktop";
        QDir().mkpath(desk + "/bin");
        QDir().mkpath(desk + "/data/applications");
        auto program = [&](const QString& name) {
            QFile f(desk + "/bin/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        };
        program("xdg-open");
        // The variables come back however the function ends.
        struct Restore {
            const char* names[6] = {"PATH",   "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                                    "BROWSER"};
            QByteArray saved[6];
            // qgetenv gives an empty array for an unset variable as well as for an empty one; this
            // flag tells them apart, so that an unset variable is removed again and not left
            // empty.
            bool had[6] = {};
            Restore()
            {
                for (int i = 0; i < 6; ++i) {
                    had[i] = qEnvironmentVariableIsSet(names[i]);
                    saved[i] = qgetenv(names[i]);
                }
            }
            ~Restore()
            {
                for (int i = 0; i < 6; ++i)
                    if (had[i])
                        qputenv(names[i], saved[i]);
                    else
                        qunsetenv(names[i]);
            }
        } restore;
        // PATH is replaced, not extended, so that programs installed on the machine cannot be
        // found and change the outcome.
        qputenv("PATH", (desk + "/bin").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (desk + "/data").toLocal8Bit());
        qputenv("XDG_DATA_DIRS", (desk + "/data").toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (desk + "/config").toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", (desk + "/config").toLocal8Bit());
        qunsetenv("BROWSER");
        // A page then opens in the program's own help window; a folder not at all.
        QVERIFY(ui::openDocument("C:\\KAVTEST\\index.htm"));
        QVERIFY(ui::helpWindow() && ui::helpWindow()->isVisible());
        QTest::keyClick(ui::helpBrowser(), Qt::Key_Escape);
        QVERIFY(!ui::helpWindow()->isVisible());
        // The spelling differs in case from the folder on disk, so this refusal is about the lack
        // of a program and not about a missing path: the same call succeeds further down.
        QVERIFY(!ui::openDocument("c:\\kavtest\\LOGO"));
        QVERIFY(probe.urls.isEmpty());
        // A program for both: they go to the desktop as file URLs.
        program("view");
        // The entry names both text/html and inode/directory, which makes the one program
        // responsible for pages and for folders.
        QFile entry(desk + "/data/applications/view.desktop");
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write(
            "[Desktop Entry]\nType=Application\nName=View\nExec=view %U\nMimeType=text/html;inode/directory;\n");
        entry.close();
        QVERIFY(ui::openDocument("C:\\KAVTEST\\index.htm"));
        QVERIFY(ui::openDocument("c:\\kavtest\\LOGO"));
        QVERIFY(!ui::openDocument("C:\\KAVTEST\\missing.htm"));
        QVERIFY(!ui::openDocument("C:\\KAVTEST\\index.htm & rm -rf x"));
        QVERIFY(!ui::openDocument(""));
        // Two URLs from five calls: the missing file, the path with a command behind it and the
        // empty path left no trace. The folder appears as logo, as on disk, although LOGO was
        // asked for.
        QCOMPARE(probe.urls, (QList<QUrl>{QUrl::fromLocalFile(root + "/KAVTEST/index.htm"),
                                          QUrl::fromLocalFile(root + "/KAVTEST/logo")}));
        // The handler refers to the local probe, so it must be removed before this function
        // returns.
        QDesktopServices::unsetUrlHandler("file");
        ui::setDocumentOpener(nullptr);
        QVERIFY(!ui::openDocument("C:\\KAVTEST\\index.htm"));  // no opener

        {
            // Puts itself in as the opener on construction and leaves the slot empty when its
            // scope ends. It records a path whether or not it is set to report success.
            ui::RecordingDocumentOpener rec(false);
            QCOMPARE(ui::documentOpener(), &rec);
            QVERIFY(!ui::openDocument("C:\\a.htm"));
            rec.setResult(true);
            QVERIFY(ui::openDocument("C:\\b.htm"));
            QCOMPARE(rec.paths(), (std::vector<std::string>{"C:\\a.htm", "C:\\b.htm"}));
        }
        QCOMPARE(ui::documentOpener(), nullptr);
    }

    void clipboardKeepsItsTextWhenAWriteFails()
    {
        {
            ui::MemoryClipboard clip;
            QCOMPARE(&ui::clipboard(), &clip);
            QVERIFY(ui::clipboard().setText("first"));
            // While failing, setText() reports false and clear() has no effect; in both cases the
            // earlier text remains.
            clip.setFailing(true);
            QVERIFY(!ui::clipboard().setText("second"));
            QCOMPARE(ui::clipboard().text(), std::string("first"));
            ui::clipboard().clear();
            QCOMPARE(clip.text(), std::string("first"));
            clip.setFailing(false);
            ui::clipboard().clear();
            QCOMPARE(clip.text(), std::string());
            // Counts the writes that took effect: the first setText() and the last clear(). The
            // two refused attempts are not included.
            QCOMPARE(clip.writes(), 2);
        }
        ui::QtClipboard qt;
        // The service speaks bytes of the Windows code page while Qt speaks Unicode: byte E9 must
        // arrive as U+00E9 and come back as the same single byte.
        QVERIFY(qt.setText("caf\xe9"));
        QCOMPARE(qt.text(), std::string("caf\xe9"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("caf\u00e9"));
        // Characters outside the code page are left out, not turned into '?'.
        QGuiApplication::clipboard()->setText(QString::fromUtf8("a\u0416\u20ac\U0001F600b"));
        // Of the five characters, U+0416 and the emoji have no place in the code page and the euro
        // sign becomes byte 80. The bytes are listed singly because "\x80b" in a string literal
        // would be read as one hex escape.
        QCOMPARE(qt.text(), (std::string{'a', '\x80', 'b'}));
    }

private:
    // Owns the temporary folder and the settings; it is rebuilt for each test, so a path taken
    // from it must not be kept across tests.
    std::unique_ptr<plat::testing::ScopedEnv> env_;
    QString logo_;
};

QTEST_MAIN(ServicesTest)
#include "services_test.moc"
