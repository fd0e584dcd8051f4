#pragma once
// The window registry: one global instance per window id, created on first
// use by the factory registered for that id. Close lists are arrays of ids.
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

namespace hx {

class Form;

class Registry {
public:
    using Factory = std::function<Form*()>;
    // How a child window is shown inside the main window (set by the main
    // window); without a host a child window shows as a top-level window.
    using Host = std::function<void(Form*)>;
    using HostActivate = std::function<void(Form*)>;

    static Registry& instance();

    void registerWindow(const QString& id, Factory factory);
    bool isRegistered(const QString& id) const;

    // Creates the window and runs its load handler when it is not open.
    // Returns the instance, or nullptr when no window is registered for id.
    Form* load(const QString& id);
    // Loads when needed, then shows the window and brings it to the front.
    Form* show(const QString& id);
    // Runs the window's unload handler to completion, then removes it; the
    // object itself is deleted later, from the event loop, and never while a
    // handler of it holds a Form::HandlerGuard, so a handler that closes its
    // own window, or waits in a message box while its window is closed,
    // never runs on a deleted object. A window that is not open is skipped.
    void unload(const QString& id);
    // A close list: each window in order, each unload complete before the next.
    void unloadList(const QStringList& ids);
    // Unloads every open window, the most recently loaded first.
    void unloadAll();
    // Asks every open window whether it may close (Form::queryClose), the
    // most recently loaded first; false at the first that says no.
    bool queryClose();

    bool isOpen(const QString& id) const;
    bool isUnloading(const QString& id) const;
    Form* find(const QString& id) const;
    QStringList openIds() const;

    void setHost(Host attach, HostActivate activate);
    void clearHost();

    // Test support: forget every factory and destroy every open window.
    void reset();

private:
    Registry() = default;
    QHash<QString, Factory> factories_;
    QHash<QString, QPointer<Form>> open_;
    QStringList order_;
    QSet<QString> unloading_;
    Host attach_;
    HostActivate activate_;
};

// Shorthand used by the windows' handlers.
inline void CloseList(const QStringList& ids) { Registry::instance().unloadList(ids); }

} // namespace hx
