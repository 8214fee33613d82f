// A terminal emulator in memory (libvterm), to read back what the front end
// writes: each cell's glyph, colours and blink, and the cursor (where it is,
// whether it shows).
#pragma once

#include <vterm.h>

#include <cstdint>
#include <string_view>

namespace astrion::testing {

class VtermScreen {
 public:
  VtermScreen(int columns = 80, int rows = 25) : vterm_(vterm_new(rows, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    callbacks_.settermprop = &SetTermProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vterm_); }
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  // 1-based, as the game counts.
  VTermScreenCell CellAt(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  char32_t Glyph(int column, int row) const {
    const VTermScreenCell cell = CellAt(column, row);
    return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
  }
  // The palette index of a colour, or -1 when it is not an indexed colour.
  static int Index(const VTermColor& colour) { return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1; }
  int CursorColumn() const { return Cursor().col + 1; }
  int CursorRow() const { return Cursor().row + 1; }
  bool CursorVisible() const { return cursorVisible_; }

 private:
  static int SetTermProp(VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<VtermScreen*>(user)->cursorVisible_ = value->boolean != 0;
    return 1;
  }

  VTermPos Cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position;
  }

  VTerm* vterm_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true;
};

}  // namespace astrion::testing
