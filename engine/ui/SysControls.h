// The ten standard controls of a native window. Each fixes its system class and style, keeps
// its own state while no control exists, sends that state when its window creates it, and turns
// its notifications into script events. Style-bit properties (sort, pushlike, selectable) only
// change the stored style: they take effect when the control is created.
#pragma once
#include <boost/python/object.hpp>
#include <vector>
#include "ui/SysWidget.h"

namespace client {
namespace system {

class Label : public Widget {
public:
    Label() : Widget("STATIC", 0) {}
};

class GroupBox : public Widget {
public:
    GroupBox() : Widget("BUTTON", 7) {}
};

class Button : public Widget {
public:
    Button() : Widget("BUTTON", 0) {}
    void OnCommand(Handle window, std::uint32_t message, std::uint16_t code, std::intptr_t lparam) override;
};

class TextBox : public Widget {
public:
    Event TextChanged;  // e = the new text
    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&TextChanged})
            if (const int result = event->Traverse(visit, arg))
                return result;
        return Widget::TraverseScript(visit, arg);
    }
    void ClearScript() override {
        for (Event* event : {&TextChanged})
            event->ReleaseHandlers();
        Widget::ClearScript();
    }
    TextBox() : Widget("EDIT", Style::Border) {}
    void OnCommand(Handle window, std::uint32_t message, std::uint16_t code, std::intptr_t lparam) override;
};

// The combo box and the list box share their items and selection: their messages differ only
// in name. Items are the script's own objects; the control shows the text each gave when added.
// A sorted box keeps its entries in order of their texts, compared as the system's sorted lists
// compare them (ignoring case): every item goes to its sorted place, in the items and in the
// control alike, so an index means the same entry to the script, the control and the user.
class ItemsControl : public Widget {
public:
    Event SelectedIndexChanged;  // e = the new index
    Event SelectedItemChanged;   // e = the selected item, None when none
    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&SelectedIndexChanged, &SelectedItemChanged})
            if (const int result = event->Traverse(visit, arg))
                return result;
        return Widget::TraverseScript(visit, arg);
    }
    void ClearScript() override {
        for (Event* event : {&SelectedIndexChanged, &SelectedItemChanged})
            event->ReleaseHandlers();
        Widget::ClearScript();
    }

    ItemsControl(const std::string& class_name, std::uint32_t style, std::uint32_t sort_bit)
        : Widget(class_name, style), sort_bit(sort_bit) {}

    bool Initialize() override;
    void OnCommand(Handle window, std::uint32_t message, std::uint16_t code, std::intptr_t lparam) override;
    void ReadBack() override;

    // position in 0 .. count inserts there, in the items and in the control; anything else
    // appends. A sorted box puts the item at its sorted place wherever position points.
    void AddItem(const boost::python::object& item, int position = -1);
    void RemoveItem(int index);
    void Clear();
    boost::python::object GetItem(int index) const;  // None outside 0 .. count - 1
    void SetItem(int index, const boost::python::object& item);
    int GetCount() const { return int(items.size()); }
    boost::python::object GetSelectedItem();
    void SetSelectedItem(const boost::python::object& item);
    int GetSelectedIndex();
    void SetSelectedIndex(int index);
    bool GetSort() const { return HasStyleBit(sort_bit); }
    // Before the control exists the items follow the bit at once (turned on, they are sorted
    // now); a live control keeps the order it was created with.
    void SetSort(bool on);
    const std::vector<boost::python::object>& GetItems() const { return items; }

private:
    // The text the control is handed for an item: its __str__, cut as a control's text is.
    std::string ShownText(const boost::python::object& item);

    std::uint32_t sort_bit;
    int selected_index = 0;
    std::vector<boost::python::object> items;
    std::vector<std::string> texts;  // what each item showed when it went in
    bool sorted = false;             // the items are kept in sorted order
    bool item_cut_logged = false;    // an item passed MaxControlText, and a line said so

    // Where text goes among sorted entries: after every entry that does not sort after it.
    int SortedPlace(const std::string& text) const;
};

// The order of a sorted box's texts, as the system compares them: case is ignored, and
// punctuation comes before digits, digits before letters. < 0, 0 or > 0 like strcmp.
int CompareItemText(const std::string& a, const std::string& b);

class ComboBox : public ItemsControl {
public:
    ComboBox() : ItemsControl("COMBOBOX", 0x200203, Style::ComboSort) {}
};

class ListBox : public ItemsControl {
public:
    ListBox() : ItemsControl("LISTBOX", 0xA00141, Style::ListSort) {}
};

class CheckButton : public Widget {
public:
    CheckButton(std::uint32_t style) : Widget("BUTTON", style) {}
    bool Initialize() override;
    void ReadBack() override;
    bool IsChecked();
    void SetChecked(bool value);
    bool GetPushLike() const { return HasStyleBit(Style::PushLike); }
    void SetPushLike(bool on) { SetStyleBit(Style::PushLike, on); }

protected:
    bool checked = false;
};

// No control sets a group start, so a window's radio buttons are one group: a user's click
// checks one and unchecks the others; "checked" from a script touches only its own button.
class RadioButton : public CheckButton {
public:
    RadioButton() : CheckButton(9) {}
    void OnCommand(Handle window, std::uint32_t message, std::uint16_t code, std::intptr_t lparam) override;
};

class CheckBox : public CheckButton {
public:
    Event CheckStateChanged;  // e = the new checked state
    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&CheckStateChanged})
            if (const int result = event->Traverse(visit, arg))
                return result;
        return Widget::TraverseScript(visit, arg);
    }
    void ClearScript() override {
        for (Event* event : {&CheckStateChanged})
            event->ReleaseHandlers();
        Widget::ClearScript();
    }
    CheckBox() : CheckButton(3) {}
    void OnCommand(Handle window, std::uint32_t message, std::uint16_t code, std::intptr_t lparam) override;
};

class TrackBar : public Widget {
public:
    Event ValueChanged;  // e = the new position
    int TraverseScript(visitproc visit, void* arg) override {
        for (Event* event : {&ValueChanged})
            if (const int result = event->Traverse(visit, arg))
                return result;
        return Widget::TraverseScript(visit, arg);
    }
    void ClearScript() override {
        for (Event* event : {&ValueChanged})
            event->ReleaseHandlers();
        Widget::ClearScript();
    }
    TrackBar() : Widget("msctls_trackbar32", 0x41) {}
    bool Initialize() override;
    void OnCommand(Handle window, std::uint32_t message, std::uint16_t code, std::intptr_t lparam) override;
    void ReadBack() override;
    int GetValue();
    void SetValue(int value);
    range_t GetRange();
    void SetRange(const range_t& range);
    int GetThumbLength();
    void SetThumbLength(int length);
    bool GetSelectable() const { return HasStyleBit(Style::TrackSelectable); }
    void SetSelectable(bool on) { SetStyleBit(Style::TrackSelectable, on); }
    range_t GetSelection();
    void SetSelection(const range_t& selection);

private:
    int value = 0;
    int thumb_length = 20;
    int range_min = 0, range_max = 100;
    int selection_start = 0, selection_end = 0;
};

class ProgressBar : public Widget {
public:
    ProgressBar() : Widget("msctls_progress32", Style::ProgressSmooth) {}
    bool Initialize() override;
    void ReadBack() override;
    int GetValue();
    void SetValue(int value);
    range_t GetRange();
    void SetRange(const range_t& range);

private:
    int value = 0;
    int range_min = 0, range_max = 100;
};

}  // namespace system
}  // namespace client
