#pragma once
// Base class of every window of the program. A window has one global instance,
// created by the registry on first use and destroyed by unloading it; its load,
// unload and activate handlers are the virtual functions below.
#include <QString>
#include <QWidget>

namespace hx {

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(const QString& id, QWidget* parent = nullptr);

    const QString& formId() const { return id_; }

    // Child windows open inside the main window's work area; stand-alone
    // windows (the language window) open on their own.
    virtual bool isChildWindow() const { return true; }

    // Handlers. onLoad runs once when the registry creates the window;
    // onUnload runs to completion before the window goes away; onActivate
    // runs each time the window becomes the active window.
    virtual void onLoad() {}
    virtual void onUnload() {}
    virtual void onActivate() {}

    // Runs once the registry has placed a child window in the main window's
    // work area (its sub-window exists and has its size), before it is shown.
    virtual void onPlaced() {}

    // Asked before the user's close box or the main window's close takes the
    // window away; false keeps it open (and the main window with it). A
    // window that runs a transfer asks the user here.
    virtual bool queryClose() { return true; }

    // Held by a handler for as long as it runs. While any guard of a window
    // lives, the window is not deleted, even when it is unloaded meanwhile (a
    // handler waiting in a message box while a timer's close list unloads the
    // window); the deletion waits for the last guard. After such a wait the
    // handler finds alive() false and must touch no control any more.
    class HandlerGuard {
    public:
        explicit HandlerGuard(Form* form);
        ~HandlerGuard();
        HandlerGuard(const HandlerGuard&) = delete;
        HandlerGuard& operator=(const HandlerGuard&) = delete;

        // The window is still open.
        bool alive() const { return !form_->unloaded_; }

    private:
        Form* form_;
    };

    // Gives the window a fixed size; inside the main window's work area its
    // sub-window follows by the same change.
    void setFixedWindowSize(const QSize& size);

    // True once the registry unloaded this window (it may still exist while
    // a handler of it is running).
    bool isUnloaded() const { return unloaded_; }
    int runningHandlers() const { return running_; }

protected:
    // The window system's close box goes through the registry, so the unload
    // handler runs exactly as for a close list.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class Registry;
    // Called by the registry once the window is unloaded: deletes the window
    // (or its sub-window) from the event loop, now or when the last running
    // handler ends.
    void releaseWhenIdle();
    void deleteOuterLater();

    QString id_;
    int running_ = 0;
    bool unloaded_ = false;
    bool deletePending_ = false;
};

} // namespace hx
