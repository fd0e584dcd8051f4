#pragma once
// Orvelle, the phasing-check window (made for one customer): it reads sixteen
// resolver-offset readings, shows them with their largest and smallest value
// and their spread, refuses a spread beyond the allowed difference, writes a
// good average back as the drive's resolver offset, and starts the drive's
// phasing procedure.
#include "platform/form.h"

#include <QString>
#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace hx {

class NumEdit;

class PhasingWindow : public Form {
    Q_OBJECT
public:
    PhasingWindow();

    // Reads the pole count (32 or 12 leaves one start button), the resolver
    // offset and the two current limits. A failed read leaves its field as
    // designed; one communication-error box follows.
    void onLoad() override;
    // The check: it empties the readings and the test values first, then
    // reads the readings, then gives the verdict. A failed reading stops it
    // (the communication-error box, no verdict, nothing written); a spread
    // beyond "Max Difference" stops it with "Phasing ABORT System"; on 3200
    // to 3205, whose last three words are the command-code, command-execute
    // and sensor-resistor words, it stops after the thirteen readings with
    // no verdict and writes nothing; an accepted average is written to the drive and "Average Value is OK"
    // follows only once the drive took it.
    void Command1_Click();
    // The phasing command: the release gate, the port, the fault check, then
    // code 5 through the command registers.
    void Command3_Click();

    NumEdit* current_lock = nullptr;
    NumEdit* current_move = nullptr;
    NumEdit* average = nullptr;
    NumEdit* range = nullptr;
    std::array<QLineEdit*, 16> orv{}; // orv_1 to orv_16
    QLineEdit* orv_max = nullptr;
    QLineEdit* orv_min = nullptr;
    QLineEdit* difference = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
};

} // namespace hx
