// The developer's console: the newest log lines over the top of the screen, an input line
// with a history, "set NAME VALUE" for the framework's variables and every other line handed
// to the scene as a command.
#pragma once
#include <list>
#include <memory>
#include <string>
#include "core/IConsole.h"

struct IWindow;

namespace client {

// Control codes of TranslateKey for the keys that give no printable character.
enum KeyCode : unsigned char {
    KeyEscape = 0x1B,
    KeyBackspace = 0x7F,
    KeyTab = 0x09,
    KeyEnter = 0x0D,
    KeyBackQuote = 0x60,
    KeyUp = 0x80,
    KeyDown = 0x81,
    KeyLeft = 0x82,
    KeyRight = 0x83,
};

// The character a key press gives: key data carries the keyboard's set-1 scan code in bits
// 16 to 23; scan codes of 128 and more give 0. The shifted half of the table is used while
// Shift is held.
char TranslateKey(int key, bool shift);
// The same, with the keyboard's Shift state of this moment.
char TranslateKey(int key);

class Console : public IConsole {
public:
    Console();
    ~Console() override;

    void Draw(IOverlay* overlay) override;
    bool OnKey(int key) override;
    void Exec(const std::string& line) override;

    bool IsVisible() const { return visible; }
    const std::list<std::string>& GetHistory() const { return history; }
    const std::string& GetCurrent() const { return *current; }

private:
    void Enter();

    std::list<std::string> history;  // oldest first; the last line is the one being typed
    std::list<std::string>::iterator current;
    bool visible = false;
    std::shared_ptr<IWindow> window;
};

}  // namespace client
