/*
 * Tests the shared widget helpers: turning line-broken text into combo box items, string
 * repetition and word capitalising, setters that change a control without emitting its signals,
 * enabling a container's children, the fixed name tables and the images the application module
 * draws. The parameterised suites pair each input with its expected result.
 */
#include "widgets/control_helpers.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "widgets/app_module.h"

namespace {

// Builds count numbered lines joined by CRLF with no final break: Lines(3) is "0\r\n1\r\n2".
std::string Lines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i > 0 ? "\r\n" : "") + std::to_string(i);
    }
    return text;
}

// Old item count and selection, the new text, and the expected count and selection after
// ReplaceItems.
struct ReplaceCase {
    int oldCount;
    int oldIndex;
    std::string text;
    int newCount;
    int newIndex;
};

class ReplaceItemsTest : public ::testing::TestWithParam<ReplaceCase> {};

// Old items read "100", "101" and so on, so none matches a new line. `fired` must stay 0 even when
// the index moves, as from 20 to 12.
TEST_P(ReplaceItemsTest, KeepsTheSelectionWherePossible) {
    const ReplaceCase& c = GetParam();
    QComboBox combo;
    for (int i = 0; i < c.oldCount; ++i) {
        combo.addItem(QString::number(100 + i));
    }
    combo.setCurrentIndex(c.oldIndex);
    int fired = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++fired; });
    ReplaceItems(&combo, c.text);
    EXPECT_EQ(combo.count(), c.newCount);
    EXPECT_EQ(combo.currentIndex(), c.newIndex);
    EXPECT_EQ(fired, 0);
}

// Case one: index 20 is past the 13 new items and lands on the last, 12. An empty text leaves no
// items and no selection. "a\nb\nc\n" gives three items, so a plain LF also splits and a final
// break adds no empty item.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceItemsTest,
    ::testing::Values(ReplaceCase{24, 20, Lines(13), 13, 12},  // beyond: the new last item
                      ReplaceCase{24, 5, Lines(13), 13, 5},    // kept
                      ReplaceCase{24, -1, Lines(13), 13, -1},  // none stays none
                      ReplaceCase{3, 1, "", 0, -1},            // empty list: none
                      ReplaceCase{3, 2, "a\nb\nc\n", 3, 2}));  // LF and a final break

// Leading spaces are kept, as in the padded hour lists.
TEST(ReplaceItems, TakesTheLinesAsTheyStand) {
    QComboBox combo;
    ReplaceItems(&combo, "midnight\r\n      1 am");
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(1).toStdString(), "      1 am");
}

// A zero or negative count gives an empty string.
TEST(RepeatString, RepeatsOrGivesNothing) {
    EXPECT_EQ(RepeatString("-", 0), "");
    EXPECT_EQ(RepeatString("-", -2), "");
    EXPECT_EQ(RepeatString("-", 3), "---");
    EXPECT_EQ(RepeatString("ab", 2), "abab");
}

struct CapitalCase {
    std::string in;
    std::string out;
};

class CapitalizeWordsTest : public ::testing::TestWithParam<CapitalCase> {};

TEST_P(CapitalizeWordsTest, CapitalisesBlankSeparatedWords) {
    EXPECT_EQ(CapitalizeWords(GetParam().in), GetParam().out);
}

// Spaces inside the text are kept while outer blanks are trimmed, a CRLF becomes one space, and
// only letters after blanks start a word ("New-york"). The byte-escaped case covers non-ASCII
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CapitalizeWordsTest,
    ::testing::Values(CapitalCase{"NEW  SOUTH wales", "New  South Wales"}, CapitalCase{"", ""},
                      CapitalCase{"new-york", "New-york"}, CapitalCase{"  state  ", "State"},
                      CapitalCase{"province\r\nterritory", "Province Territory"},
                      CapitalCase{"\xc3\xa9tat \xc3\x89TAT", "\xc3\xa9tat \xc3\x89tat"},
                      CapitalCase{"   ", ""}));

// Both toggled and stateChanged are counted. After the silent sets leave the box unchecked, a
// normal setChecked(true) fires each once, giving 2 and showing that signals were turned back on.
TEST(SilentSetters, ChangeTheStateWithoutRunningTheHandler) {
    QCheckBox box;
    int clicks = 0;
    QObject::connect(&box, &QCheckBox::toggled, [&] { ++clicks; });
    QObject::connect(&box, &QCheckBox::stateChanged, [&] { ++clicks; });
    SetCheckedSilently(&box, true);
    EXPECT_TRUE(box.isChecked());
    SetCheckedSilently(&box, true);  // the state it already has
    EXPECT_TRUE(box.isChecked());
    SetCheckedSilently(&box, false);
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(clicks, 0);
    // Signals are on again afterwards.
    box.setChecked(true);
    EXPECT_EQ(clicks, 2);

    QSpinBox spin;
    spin.setRange(0, 100);
    int changes = 0;
    QObject::connect(&spin, &QSpinBox::valueChanged, [&] { ++changes; });
    SetSpinValueSilently(&spin, 42);
    EXPECT_EQ(spin.value(), 42);
    EXPECT_EQ(changes, 0);
}

// Only the direct children are disabled. The grandchild is greyed through its parent without being
// marked disabled itself, so it comes back when its parent is enabled.
TEST(SetChildrenEnabled, VisitsOnlyTheDirectChildren) {
    QGroupBox container;
    auto* layout = new QVBoxLayout(&container);
    auto* edit = new QLineEdit(&container);
    auto* inner = new QGroupBox(&container);
    auto* grandchild = new QLineEdit(inner);
    layout->addWidget(edit);
    layout->addWidget(inner);
    SetChildrenEnabled(&container, false);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(inner->isEnabled());
    EXPECT_TRUE(container.isEnabled());
    // A disabled parent greys its children, but they were not disabled themselves.
    EXPECT_FALSE(grandchild->testAttribute(Qt::WA_ForceDisabled));
    SetChildrenEnabled(&container, true);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(grandchild->isEnabled());
}

// Eight moon phases with "Full" at index 4, and five chances ending with "Excellent".
TEST(NameTables, AreTheVocabularysOwn) {
    EXPECT_EQ(MoonPhaseNames.size(), 8u);
    EXPECT_EQ(MoonPhaseNames[4], "Full");
    EXPECT_EQ(ChanceNames.size(), 5u);
    EXPECT_EQ(ChanceNames[4], "Excellent");
}

// Constructing the module makes it the one dmApp() returns. Index 14 of a 14-picture list gives a
// null pixmap, and each picture must have the list's size and more than 10 pixels with alpha above
// 128.
TEST(TdmApp, DrawsEveryPictureOfItsLists) {
    const TdmApp module;
    EXPECT_EQ(dmApp(), &module);
    EXPECT_EQ(module.ilTaskGroups.Count(), 2);
    EXPECT_EQ(module.ilTaskItems.Count(), 14);
    EXPECT_EQ(module.ilTabs.Count(), 6);
    EXPECT_EQ(module.ilNav.Width(), 32);
    EXPECT_EQ(module.ilNav.Height(), 16);
    EXPECT_TRUE(module.ilTaskItems.Pixmap(14).isNull());
    // Each picture has something drawn on its transparent ground.
    for (const TImageList* list : {&module.ilTaskGroups, &module.ilTaskItems, &module.ilTabs,
                                   &module.ilLayers, &module.ilCheckTree, &module.ilNav}) {
        for (int i = 0; i < list->Count(); ++i) {
            const QImage image = list->Pixmap(i).toImage();
            EXPECT_EQ(image.size(), QSize(list->Width(), list->Height()));
            int painted = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    painted += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
                }
            }
            EXPECT_GT(painted, 10) << "list of width " << list->Width() << ", picture " << i;
        }
    }
}

}  // namespace
