#pragma once
// The main window HX_LOADER_MAINNEW: the menu bar and the work area in which
// every working window opens. It has one instance, created when the language
// is chosen, and lives until the program ends.
#include <QMainWindow>
#include <functional>

class QMdiArea;
class QMdiSubWindow;

namespace hx {

class Form;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The one main window; nullptr before the language is chosen.
    static MainWindow* instance();
    // Creates the main window on first use (running its load), then shows it.
    static MainWindow* showMain();

    ~MainWindow() override;

    QMdiArea* mdiArea() const { return mdi_; }
    // The sub-window that holds a working window, nullptr when it has none.
    QMdiSubWindow* subWindowOf(const Form* form) const;

    // F10: the keyboard focus goes to the menu bar with its first item lit,
    // as after a press and release of Alt (again: back where it was).
    void focusMenuBar();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    MainWindow();
    void buildMenus();
    void onLoad();
    void attach(Form* form);
    void activate(Form* form);

    QMdiArea* mdi_;
};

// Ends the program: every open working window is unloaded first, each running
// its unload handler, then the event loop stops.
void ShutDown();

// Stops the event loop, so that main() returns and the program ends.
void EndProgram();
// Test support: while set, EndProgram calls this instead of stopping the loop.
void SetEndProgramHook(std::function<void()> hook);

} // namespace hx
