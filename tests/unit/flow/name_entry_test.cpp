/*
 * Types key sequences into a virtual machine and checks which name EnterName accepts and what its
 * echo leaves in row 1. One parameterised test runs all cases from the table below. An empty line
 * or one of more than ten characters leads to another question at the same place, so a case may
 * hold several lines, of which the last is valid.
 */
#include "flow/name_entry.h"

#include <gtest/gtest.h>

#include "platform/cp437.h"
#include "support/virtual_platform.h"

namespace astrion {
namespace {

struct NameCase {
  const char* name;
  std::string typed;     // CP437, "\r" Enter, "\b" Backspace
  std::string accepted;  // the name taken
  std::string row1;      // the start of row 1 once it was taken
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class EnterNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EnterNameTest, AsksAgainAtColumn12UntilOneToTenCharacters) {
  const NameCase& c = GetParam();
  testing::VirtualMachine vm;
  astrion::Run run{vm.platform};
  // An old name shows that the typed one replaces it.
  run.flow.PlayerName = Cp437("Vorher");
  vm.keys.Type(c.typed);
  EnterName(run);
  EXPECT_EQ(std::string(run.flow.PlayerName.View()), c.accepted);
  EXPECT_TRUE(run.flow.NameEntered);
  EXPECT_EQ(vm.Row(1).substr(0, c.row1.size()), c.row1);
  EXPECT_EQ(vm.Row(2), std::string(80, ' ')) << "the echo never leaves row 1";
}

const std::string kJuergen(Cp437("Jürgen").View());
// The echo fills columns 12 to 79, which is 68 cells; Ok then covers two, leaving the 66 x
// expected below.
const std::string kLongLine(90, 'x');

INSTANTIATE_TEST_SUITE_P(
    Typed, EnterNameTest,
    ::testing::Values(
        NameCase{"Plain", "Anna\r", "Anna", "Ihr Name?: Anna______ "},
        NameCase{"EmptyLineAskedAgain", "\rBo\r", "Bo", "Ihr Name?: Bo________ "},
        // The refused text stays; the next one overwrites it from column 12.
        NameCase{"ElevenAskedAgain", "Elf Zeichen\rBo\r", "Bo", "Ihr Name?: Bof Zeichen "},
        NameCase{"TenAccepted", "Zehn Zeich\r", "Zehn Zeich", "Ihr Name?: Zehn Zeich "},
        NameCase{"BlanksAccepted", "   \r", "   ", "Ihr Name?:    _______ "},
        NameCase{"UmlautsAsCp437", kJuergen + "\r", kJuergen, "Ihr Name?: " + kJuergen},
        NameCase{"BackspaceEdits", "\bAnx\ba\r", "Ana", "Ihr Name?: Ana_______ "},
        NameCase{"BackspaceBlanksTheEcho", "Abc\b\r", "Ab", "Ihr Name?: Ab _______ "},
        NameCase{"ControlCharactersIgnored", "A\x1b\tB\x7f\r", "AB", "Ihr Name?: AB________ "},
        // A line longer than the row holds stops echoing at column 79.
        NameCase{"LongLineStopsAtColumn79", kLongLine + "\rOk\r", "Ok",
                 "Ihr Name?: Ok" + std::string(66, 'x') + " "}),
    [](const ::testing::TestParamInfo<NameCase>& param) { return param.param.name; });

}  // namespace
}  // namespace astrion
