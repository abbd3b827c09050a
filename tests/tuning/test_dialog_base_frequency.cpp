// The base-frequency dialog driven through command 32823 on a created view:
// the texts, accepted and refused inputs with their messages, and the tuning
// words that reach MIDI Out.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/DialogViewFixture.h"
#include "common/MessageRecorder.h"
#include "common/ModalDriver.h"
#include "common/WidgetInput.h"
#include "tuning/ui/CBaseFrequency.h"

namespace test_dialog_base_frequency {

namespace {

// The warning texts are compared character for character with what the dialog shows.
const QString kNumberMessage = QStringLiteral("数字を入力してください。");
const QString kRangeMessage = QStringLiteral("300 から 600 までの数字を入力してください。");

class BaseFrequencyDialogTest : public DialogViewTest {};

// The callback only records what it sees in the open dialog; the checks run after RunCommand
// returns.
TEST_F(BaseFrequencyDialogTest, ControlsAndTexts) {
    QStringList labels;
    QString field, title;
    bool selected = false, focused = false, isDefault = false;
    int buttons = 0;
    DriveNextDialog<CBaseFrequency>([&](CBaseFrequency& d) {
        title = d.windowTitle();
        for (QLabel* l : d.findChildren<QLabel*>()) labels << l->text();
        field = d.Edit()->text();
        selected = d.Edit()->selectedText() == field;
        focused = d.focusWidget() == d.Edit();
        isDefault = d.OkButton()->isDefault();
        buttons = int(d.findChildren<QPushButton*>().size());
    });
    CBaseFrequency::RunCommand(*view);
    EXPECT_EQ(title, QStringLiteral("基準音の設定"));
    EXPECT_TRUE(labels.contains(QStringLiteral("基準音(A4)")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Hz")));
    EXPECT_TRUE(labels.contains(QStringLiteral("指定可能範囲 (300 - 600 )")));
    EXPECT_EQ(field, QStringLiteral("440"));
    EXPECT_TRUE(selected);
    EXPECT_TRUE(focused);
    EXPECT_TRUE(isDefault);
    EXPECT_EQ(buttons, 1);  // OK only, no Cancel
}

// The field shows the stored value through the same formatting, even 1000, which lies outside the
// accepted range.
TEST_F(BaseFrequencyDialogTest, FieldShowsTheCurrentValue) {
    const std::vector<std::pair<double, QString>> cases{
        {440.0, "440"}, {442.5, "442.5"}, {1000.0, "1000"}};
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text.toStdString());
        view->Perf().SetBaseFrequency(value);
        QString shown;
        DriveNextDialog<CBaseFrequency>([&](CBaseFrequency& d) { shown = d.Edit()->text(); });
        CBaseFrequency::RunCommand(*view);
        EXPECT_EQ(shown, text);
    }
}

struct InputCase {
    const char* name;
    QString text;
    bool accepted;
    double value;      // when accepted
    QString message;   // when refused
};

// Each case starts from 437 Hz, so a refusal shows as that value left unchanged. Text that parses
// but lies out of range ("1000") gets the range message, while text that does not parse gets the
// number message.
TEST_F(BaseFrequencyDialogTest, AcceptedAndRefusedInputs) {
    const std::vector<InputCase> cases{
        {"lowest", "300", true, 300.0, {}},
        {"highest", "600", true, 600.0, {}},
        {"trailing letters", "442abc", true, 442.0, {}},
        {"leading blanks", "  442.5", true, 442.5, {}},
        {"just below", "299.99", false, 0, kRangeMessage},
        {"just above", "600.01", false, 0, kRangeMessage},
        {"stored 1000", "1000", false, 0, kRangeMessage},
        {"empty", "", false, 0, kNumberMessage},
        {"letters", "abc", false, 0, kNumberMessage},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        view->Perf().SetBaseFrequency(437.0);
        MessageRecorder messages;
        bool stillOpen = false, focused = false;
        DriveNextDialog<CBaseFrequency>([&](CBaseFrequency& d) {
            d.Edit()->setText(c.text);
            WidgetInput::KeyClick(d.Edit(), Qt::Key_Return);
            stillOpen = d.isVisible();
            focused = d.focusWidget() == d.Edit();
        });
        CBaseFrequency::RunCommand(*view);
        if (c.accepted) {
            EXPECT_FALSE(stillOpen);
            EXPECT_TRUE(messages.texts.isEmpty());
            EXPECT_DOUBLE_EQ(view->Perf().m_dBaseFrequency, c.value);
        } else {
            EXPECT_TRUE(stillOpen);
            EXPECT_TRUE(focused);
            ASSERT_EQ(messages.texts.size(), 1);
            EXPECT_EQ(messages.texts[0], c.message);
            EXPECT_EQ(messages.icons[0], MessageIcon::Exclamation);
            EXPECT_DOUBLE_EQ(view->Perf().m_dBaseFrequency, 437.0);  // closed by Esc
        }
    }
}

// The cases share one view and run in order: "440 after 300" depends on the case before it having
// sent coarse tuning, so 440 first resets the coarse value to 64 (0x40).
TEST_F(BaseFrequencyDialogTest, ConfirmSendsTheTuningWords) {
    struct Case {
        const char* name;
        QString text;
        std::vector<uint32_t> words;
    };
    const std::vector<Case> cases{
        {"440: fine only", "440",
         {0x0065B0, 0x0164B0, 0x4006B0, 0x0026B0, 0x7F64B0, 0x7F65B0}},
        {"442: fine 45 03", "442",
         {0x0065B0, 0x0164B0, 0x4506B0, 0x0326B0, 0x7F64B0, 0x7F65B0}},
        {"300: coarse 3A, fine 17 53", "300",
         {0x0065B0, 0x0264B0, 0x3A06B0, 0x7F64B0, 0x7F65B0, 0x0065B0, 0x0164B0, 0x1706B0,
          0x5326B0, 0x7F64B0, 0x7F65B0}},
        // After a coarse offset, 440 puts the coarse tuning back to 0.
        {"440 after 300", "440",
         {0x0065B0, 0x0264B0, 0x4006B0, 0x7F64B0, 0x7F65B0, 0x0065B0, 0x0164B0, 0x4006B0,
          0x0026B0, 0x7F64B0, 0x7F65B0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only this case's words are compared.
        devices.ClearSent();
        DriveNextDialog<CBaseFrequency>([&](CBaseFrequency& d) {
            d.Edit()->setText(c.text);
            WidgetInput::MouseClick(d.OkButton());
        });
        CBaseFrequency::RunCommand(*view);
        EXPECT_EQ(devices.SentShortWords(), c.words);
    }
}

// The base frequency remains 440, the value the field opens with, and no MIDI words go out.
TEST_F(BaseFrequencyDialogTest, EscChangesAndSendsNothing) {
    devices.ClearSent();
    DriveNextDialog<CBaseFrequency>([&](CBaseFrequency& d) {
        d.Edit()->setText(QStringLiteral("500"));
        WidgetInput::KeyClick(d.Edit(), Qt::Key_Escape);
    });
    CBaseFrequency::RunCommand(*view);
    EXPECT_DOUBLE_EQ(view->Perf().m_dBaseFrequency, 440.0);
    EXPECT_TRUE(devices.SentShortWords().empty());
}

}  // namespace

}  // namespace test_dialog_base_frequency
