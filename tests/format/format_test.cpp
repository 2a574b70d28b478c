// Preparing format texts: the elements they give, the faults where the
// notation breaks, and the reversion point.
#include "format/format.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "format/describe-element.h"

namespace {

// The prepared elements as one line, repeat counts in front where above 1.
std::string prepared(std::string_view text) {
  // The format has to live through the loop, since describeElement() finds the text of a literal
  // through it.
  PreparedFormat format = prepareFormat(text);
  std::string line;
  for (const Element& e : format.elements) {
    if (!line.empty()) line += ' ';
    // This is the repeat count of a field or group. The count of X is kept as its width, so "10X"
    // comes whole from describeElement().
    if (e.repeat != 1) line += std::to_string(e.repeat);
    line += describeElement(format, e);
  }
  return line;
}

// The elements are the full line from prepared(), closed by "end" for a sound text or by the fault
// that cut it short.
struct PrepareCase {
  std::string_view text;
  std::string_view elements;
};

// Blanks and case matter only inside literals. An H literal takes exactly its count of characters,
// whatever they are: in "(2H,,I3)" both commas are text and I3 follows without a separator, and in
// "(1H))" the first parenthesis is text and the second closes the format.
constexpr PrepareCase kWellFormed[] = {
    {"(2I3,7F6.2)", "2I3 7F6.2 end"},
    {"(2i3,7f6.2)", "2I3 7F6.2 end"},
    {"( 2 I 3 , 7 F 6 . 2 )", "2I3 7F6.2 end"},
    {" \t(2I3,7F6.2) day hour values", "2I3 7F6.2 end"},
    {"(2I3,7F6.2) ((( 'never examined", "2I3 7F6.2 end"},
    {"(1 0X,F\t6 . 2)", "10X F6.2 end"},
    {"(2I3F6.2)", "2I3 F6.2 end"},
    {"(,I3,)", "I3 end"},
    {"(,)", "end"},
    {"()", "end"},
    {"(2PF10.3,-2P,+3PE10.3E2,0P)", "2P F10.3 -2P 3P E10.3E2 0P end"},
    {"(A,A8,Z,Z4,L2,D8.3,G9.2E3,g9.2,I5.3,I5.5)", "A A8 Z Z4 L2 D8.3 G9.2E3 G9.2 I5.3 I5.5 end"},
    {"(I0,F0.0,A0,Z0)", "I0 F0.0 A0 Z0 end"},
    {"(SP,SS,S,sp,BN,BZ,bz,$,\\,:,/)", "SP SS SS SP BN BZ BZ $ \\ : / end"},
    {"(S P,B Z)", "SP BZ end"},
    {"(T5,TL3,TR2,T0,tl 1 0)", "T5 TL3 TR2 T0 TL10 end"},
    {"(3HabC,2H  ,'it''s','''',' a ')", "'abC' '  ' 'it's' ''' ' a ' end"},
    {"(2H,,I3)", "',,' I3 end"},
    {"(1H))", "')' end"},
    {"('a,b''')", "'a,b'' end"},
    {"(2(I3),3(F4.1,(A)))", "2( I3 ) 3( F4.1 ( A ) ) end"},
    {"(2147483647X)", "2147483647X end"},
    {"(I3/(F8.2))", "I3 / ( F8.2 ) end"},
};

TEST(PrepareFormat, WellFormedTexts) {
  // EXPECT_EQ does not leave the loop, so one run shows every failing row, and the trace names the
  // text it belongs to.
  for (const auto& c : kWellFormed) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(prepared(c.text), c.elements);
  }
}

// The depth leaves out the outer parentheses, which give no element of their own: nested(2) is
// "(((I3)))" and is prepared as "( ( I3 ) ) end".
std::string nested(int depth) {
  return "(" + std::string(static_cast<std::size_t>(depth), '(') + "I3" +
         std::string(static_cast<std::size_t>(depth), ')') + ")";
}

TEST(PrepareFormat, NestsSixteenGroupsDeep) {
  std::string sixteen = prepared(nested(16));
  // Both openings seen here are therefore groups counted towards the limit.
  EXPECT_EQ(sixteen.substr(0, 3), "( (");
  EXPECT_EQ(sixteen.find("fault"), std::string::npos);
  // One level deeper, the sixteen openings stay and the fault takes the place of the seventeenth;
  // I3 and the closings are not prepared.
  std::string sixteenOpen;
  for (int i = 0; i < 16; ++i) sixteenOpen += "( ";
  EXPECT_EQ(prepared(nested(17)), sixteenOpen + "fault 6986");
}

// Each break becomes a fault element where it was found; the elements
// before it stay.
constexpr PrepareCase kBreaks[] = {
    {"2I3,7F6.2)", "fault 6981"},
    {"", "fault 6981"},
    {"        ", "fault 6981"},
    {"I3", "fault 6981"},
    {"(I)", "fault 6980"},
    {"(F.2)", "fault 6980"},
    {"(F6.)", "fault 6980"},
    {"(I5.)", "fault 6980"},
    {"(I3,E10.3E)", "I3 fault 6980"},
    {"(G10.3E,I3)", "fault 6980"},
    {"(T)", "fault 6980"},
    {"(TL,I3)", "fault 6980"},
    {"(TR)", "fault 6980"},
    {"(L)", "fault 6980"},
    {"(-P)", "fault 6980"},
    {"(0I3)", "fault 6982"},
    {"(0X)", "fault 6982"},
    {"(0H)", "fault 6982"},
    {"(0(I3))", "fault 6982"},
    {"(-2I3)", "fault 6982"},
    {"(+1X)", "fault 6982"},
    {"(0/)", "fault 6982"},
    {"(2/)", "fault 6983"},
    {"(3'ab')", "fault 6983"},
    {"(2,I3)", "fault 6983"},
    {"(2)", "fault 6983"},
    {"(2T5)", "fault 6983"},
    {"(2BN)", "fault 6983"},
    {"(I3,2", "I3 fault 6983"},
    {"(X)", "fault 6984"},
    {"(H)", "fault 6984"},
    {"(I3,P)", "I3 fault 6984"},
    {"(B,I3)", "fault 6985"},
    {"(BX)", "fault 6985"},
    {"(F6)", "fault 6987"},
    {"(D8,I3)", "fault 6987"},
    {"(E8)", "fault 6987"},
    {"(G8 E2)", "fault 6987"},
    {"(I3,", "I3 fault 6988"},
    {"(2I3,7F6.2", "2I3 7F6.2 fault 6988"},
    {"((I3)", "( I3 ) fault 6988"},
    {"('abc)", "fault 6988"},
    {"(3Hab", "fault 6988"},
    {"(I3,,I3)", "I3 fault 6989"},
    {"(,,I3)", "fault 6989"},
    {"(I3,,)", "I3 fault 6989"},
    {"(Q)", "fault 6989"},
    {"(I3.)", "fault 6980"},
    {"(.5)", "fault 6989"},
    {"(N)", "fault 6989"},
    {"(R)", "fault 6989"},
    {"(\"x\")", "fault 6989"},
    {"(I3,\xC4)", "I3 fault 6989"},
    {"(I3.4)", "fault 6990"},
    {"(99999999999X)", "fault 6991"},
    {"(2147483648X)", "fault 6991"},
    {"(I2147483648)", "fault 6991"},
    {"(-2147483648P)", "fault 6991"},
};

TEST(PrepareFormat, BreaksOfTheNotation) {
  for (const auto& c : kBreaks) {
    SCOPED_TRACE(c.text);
    // Comparing the whole line also shows that preparing ends at the first break: "(I3,,I3)" gives
    // I3 and the fault, without the second I3 or an "end".
    EXPECT_EQ(prepared(c.text), c.elements);
  }
}

struct ReversionCase {
  std::string_view text;
  // An index into the prepared elements, not into the text. "((I1),I2,(I3),I4)" is prepared as (
  // I1 ) I2 ( I3 ) I4, so its last group opens at 4. Without inner groups it is 0, the start of
  // the format.
  std::size_t reversion;
  // Tells whether a data field can be met from that point on. "(I3,(2X))" gives false although it
  // holds I3: a restart at the group would pass only 2X, and a walk reverting there would go round
  // without finding a field.
  bool canRevert;
};

// In "(I1,(I2,(I3)),I4)" the innermost group opens later, at 3, but lies one level too deep, so
// the point stays at 1.
constexpr ReversionCase kReversion[] = {
    {"(2I3,7F6.2)", 0, true},
    {"(I1,2(I2),F3.1)", 1, true},
    // Only groups directly inside the outer parentheses count; the last one
    // opened wins.
    {"(I1,(I2,(I3)),I4)", 1, true},
    {"((I1),I2,(I3),I4)", 4, true},
    {"(I3,(2X))", 1, false},
    {"(I1,(I2),'x')", 1, true},
    {"('a',1X)", 0, false},
    {"(A)", 0, true},
};

TEST(PrepareFormat, ReversionPointAndWhetherItCanRevert) {
  for (const auto& c : kReversion) {
    SCOPED_TRACE(c.text);
    PreparedFormat format = prepareFormat(c.text);
    // The index is checked even where reverting is impossible, as it is set either way: 1 for
    // "(I3,(2X))".
    EXPECT_EQ(format.reversion, c.reversion);
    EXPECT_EQ(format.canRevert, c.canRevert);
  }
}

}  // namespace
