// Hello on the Tamsel UI library: a window, a message box, and a pick menu
// answered by key or mouse; the item picked is printed on standard output
// once the terminal is given back.
#include <cstdio>
#include <filesystem>
#include <string>

#include "keyboard/keys.h"
#include "keyboard/mouse.h"
#include "linux/linux_platform.h"
#include "menus/menus.h"
#include "menus/start_library.h"
#include "screen/screen.h"
#include "system/platform.h"
#include "windows/message_box.h"
#include "windows/popups.h"
#include "windows/window_stack.h"

namespace {

const char* const Fruits[] = {"Apple", "Banana", "Cherry"};

}  // namespace

int main() {
  using namespace tamsel;
  static LinuxPlatform platform(std::filesystem::current_path());
  std::string problem;
  if (!platform.OpenTerminal(problem)) {
    std::fprintf(stderr, "hello: %s\n", problem.c_str());
    return 1;
  }
  SetPlatform(&platform);
  StartLibrary();
  // The pointer is shown, so that a double click picks an item of the menu.
  ShowMouse(true);

  const WindowHandle window = OpenWindow(2, 2, 77, 22, box::Double);
  if (window != 0) {
    SetWindowTitle(window, " Hello ");
    ActivateWindow(window);
  }
  MessageBoxOk("Hello", "This is the Tamsel UI library.|Press OK to pick a fruit.");

  MenuRecord menu;
  ResetMenu(menu);
  menu.Title = "Pick a fruit";
  for (int i = 0; i < 3; ++i) menu.Items[i] = Fruits[i];
  menu.ItemCount = 3;
  menu.Numbering = numbering::FirstCapital;
  menu.FrameStyle = box::Single;
  menu.HotBarColour = 0x7E;
  menu.BarColour = 0x70;
  menu.HotColour = 0x1E;
  menu.TextColour = 0x1F;
  menu.FrameColour = 0x1F;
  // The menu is a popup, which is drawn on the screen itself.
  SelectScreen();
  int16_t choice = 1;
  uint16_t result = MenuChosen;
  RunMenu(menu, true, choice, result);

  if (window != 0) CloseWindow(window);
  platform.CloseTerminal();
  if (result != MenuChosen || choice < 1 || choice > 3) {
    std::printf("nothing picked\n");
    return 1;
  }
  std::printf("picked %s\n", Fruits[choice - 1]);
  return 0;
}
