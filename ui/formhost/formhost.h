// The life cycle of a window as the programs expect it: touching a window
// loads it (Load runs once per load), Unload asks QueryUnload (which may
// cancel) and then runs the Unload handler synchronously; the widget goes
// later, so a window may unload itself from its own handler and be loaded
// afresh afterwards. The close box is an unload of mode 0.
#pragma once

#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace ui {

class FormHost : public QObject {
    Q_OBJECT
public:
    enum UnloadMode { CloseBox = 0, FromCode = 1, SessionEnd = 2 };

    explicit FormHost(QString name, QObject* parent = nullptr);
    ~FormHost() override;

    const QString& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    int loadCount() const { return loads_; }

    // Loads when needed and returns the window.
    QWidget* ensureLoaded();
    QWidget* widget() const { return widget_; }
    // Returns false when QueryUnload cancelled (the window stays loaded).
    bool unload(int mode = FromCode);

    void show();  // modeless; loads first
    // Loads when needed, shows the window application-modal and returns
    // once it is hidden or unloaded; the events of every window are handled
    // meanwhile, but only this one takes input.
    void showModal();
    bool isModalRunning() const { return modalLoop_ != nullptr; }
    void hide();  // a hidden window stays loaded
    void raise();
    bool isVisible() const { return widget_ && widget_->isVisible(); }

protected:
    virtual QWidget* createWidget() = 0;
    virtual void onLoad() {}
    // Return false to cancel the unload.
    virtual bool onQueryUnload(int mode)
    {
        (void)mode;
        return true;
    }
    virtual void onUnload() {}
    // Takes the widget of an unloaded window; by default it is deleted once
    // control returns to the event loop.
    virtual void releaseWidget(QWidget* w) { w->deleteLater(); }
    // Activation: once per show that made the window visible, on the first
    // window activation or, where none comes (offscreen, some window
    // managers), from the event queue right after the show.
    virtual void onActivate() {}

signals:
    void loaded();
    void unloaded();
    void activated();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void runActivation();
    void endModal();

    QString name_;
    QPointer<QWidget> widget_;
    bool loaded_ = false;
    bool unloading_ = false;
    int loads_ = 0;
    bool activationDue_ = false;
    QEventLoop* modalLoop_ = nullptr;
};

// Runs after the first activation of every window shown modal (scripted
// runs answer the window from here); nullptr: none.
void setModalActivationHook(std::function<void(FormHost&)> hook);

// A form host built from callbacks, for small windows and tests.
class LambdaForm : public FormHost {
public:
    using FormHost::FormHost;
    std::function<QWidget*()> create;
    std::function<void()> load;
    std::function<bool(int)> queryUnload;
    std::function<void()> unloadHandler;
    std::function<void()> activate;

protected:
    QWidget* createWidget() override { return create ? create() : new QWidget; }
    void onLoad() override
    {
        if (load)
            load();
    }
    bool onQueryUnload(int mode) override { return queryUnload ? queryUnload(mode) : true; }
    void onUnload() override
    {
        if (unloadHandler)
            unloadHandler();
    }
    void onActivate() override
    {
        if (activate)
            activate();
    }
};

// Unloads a window while another takes its place: only a loaded window is
// unloaded, `suspend` runs right before (it keeps the unload from ending the
// program) and `rearm` runs when the query cancelled. Returns whether the
// window is unloaded now.
bool swapUnload(FormHost& form, const std::function<void()>& suspend, const std::function<void()>& rearm);

// Ends the process at once: runs the registered flush hooks, flushes the
// standard streams and exits with `code`; no window handler runs.
void addEndProcessHook(std::function<void()> hook);
[[noreturn]] void endProcess(int code = 0);

}  // namespace ui
