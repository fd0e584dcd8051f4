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

protected:
    // The window system's close box goes through the registry, so the unload
    // handler runs exactly as for a close list.
    void closeEvent(QCloseEvent* event) override;

private:
    QString id_;
};

} // namespace hx
