/*
 * Standard controls keep their state in their own fields while they have no native handle: each
 * getter refreshes that field from the toolkit only when a handle exists, and each setter stores
 * first and forwards only when live. After its window creates the control, Initialize sends the
 * stored state, and ReadBack pulls it back again. OnCommand turns the window's routed
 * notifications into script events through Fire. ItemsControl keeps the script's items and their
 * shown texts in two parallel vectors, so the same index names an entry in both vectors and in the
 * control.
 */
#include "ui/SysControls.h"
#include <boost/python.hpp>
#include <algorithm>

namespace bp = boost::python;

namespace client {
namespace system {

// --- Button, TextBox -----------------------------------------------------------------------------

void Button::OnCommand(Handle, std::uint32_t, std::uint16_t, std::intptr_t lparam) {
    // The event's value is the command's lparam, widened to long long.
    Fire(Click, bp::object(static_cast<long long>(lparam)));
}

void TextBox::OnCommand(Handle, std::uint32_t, std::uint16_t code, std::intptr_t) {
    // Only edit-update notifications fire, and GetText also refreshes the stored text from the
    // control.
    if (code == Notify::EditUpdate)
        Fire(TextChanged, bp::object(GetText()));
}

// --- ComboBox and ListBox ------------------------------------------------------------------------

namespace {

// A byte's place in a sorted list: punctuation and spaces, then digits, then letters without
// their case, then the bytes of other scripts' characters, each group in code order.
int SortWeight(unsigned char c) {
    // Example weights: '!' stays 0x21, '5' is 0x135, both 'b' and 'B' are 0x262, and any byte from
    // 0x80 up lands between 0x380 and 0x3FF.
    if (c >= 0x80)
        return 0x300 + c;
    if (c >= '0' && c <= '9')
        return 0x100 + c;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return 0x200 + (c | 0x20);
    return c;
}

}  // namespace

int CompareItemText(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = SortWeight(static_cast<unsigned char>(a[i])) -
                      SortWeight(static_cast<unsigned char>(b[i]));
        if (d != 0)
            return d;
    }
    // When one text is a prefix of the other, the shorter sorts first: "ab" comes before "abc".
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int ItemsControl::SortedPlace(const std::string& text) const {
    // upper_bound returns the first entry that text sorts before, so equal texts land after those
    // already there: inserting "B" into {"a","b","b","c"} gives place 3.
    const auto at = std::upper_bound(texts.begin(), texts.end(), text,
                                     [](const std::string& t, const std::string& e) {
                                         return CompareItemText(t, e) < 0;
                                     });
    return int(at - texts.begin());
}

void ItemsControl::SetSort(bool on) {
    // The style bit always changes, but a live control's items keep their order and the sorted
    // flag is not touched.
    SetStyleBit(sort_bit, on);
    if (handle)
        return;
    sorted = on;
    if (!on)
        return;
    // Equal texts keep their order; the stored selection stays a place, as the control's would.
    std::vector<std::size_t> order(items.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        return CompareItemText(texts[a], texts[b]) < 0;
    });
    std::vector<bp::object> sorted_items;
    std::vector<std::string> sorted_texts;
    sorted_items.reserve(order.size());
    sorted_texts.reserve(order.size());
    for (std::size_t i : order) {
        sorted_items.push_back(items[i]);
        // The texts can be moved from because the old vector is swapped away just below.
        sorted_texts.push_back(std::move(texts[i]));
    }
    items.swap(sorted_items);
    texts.swap(sorted_texts);
}

bool ItemsControl::Initialize() {
    // Items added before the control existed go in first, so the stored selection finds them.
    NativeToolkit& toolkit = GetToolkit();
    // Passing -1 appends, so the control receives the stored order, which is already sorted when
    // the box is sorted.
    for (const std::string& t : texts)
        toolkit.InsertString(handle, -1, t);
    toolkit.SetCurSel(handle, selected_index);
    return Widget::Initialize();
}

void ItemsControl::OnCommand(Handle, std::uint32_t, std::uint16_t code, std::intptr_t) {
    if (code != Notify::SelChange)
        return;
    // The stored selection is updated before either event, so handlers that read it see the new
    // value.
    selected_index = GetToolkit().GetCurSel(handle);
    // A local copy is taken because a handler of the first event may change selected_index, and
    // the second event must still report the same index.
    const int index = selected_index;
    // This keeps the widget alive between the two Fire calls and the GetItem that feeds the second
    // one.
    std::shared_ptr<Widget> keep = shared_from_this();
    Fire(SelectedIndexChanged, bp::object(index));
    Fire(SelectedItemChanged, GetItem(index));
}

void ItemsControl::ReadBack() {
    // This stores the control's current selection before the base class reads back the text and
    // enabled state.
    GetSelectedIndex();
    Widget::ReadBack();
}

std::string ItemsControl::ShownText(const bp::object& item) {
    // item_cut_logged makes the warning about an over-long item text appear only once for each
    // control.
    return ControlCut(bp::extract<std::string>(bp::str(item)), "an item", item_cut_logged);
}

void ItemsControl::AddItem(const bp::object& item, int position) {
    // The text first: an item whose __str__ fails changes nothing, in the list or the control.
    const std::string shown = ShownText(item);
    // A sorted box ignores the requested position.
    if (sorted)
        position = SortedPlace(shown);
    // The check uses the count before insertion, so position == count appends and still counts as
    // inside.
    const bool inside = position >= 0 && position <= GetCount();
    if (inside) {
        items.insert(items.begin() + position, item);
        texts.insert(texts.begin() + position, shown);
    } else {
        items.push_back(item);
        texts.push_back(shown);
    }
    if (handle)
        GetToolkit().InsertString(handle, inside ? position : -1, shown);
}

void ItemsControl::RemoveItem(int index) {
    if (index < 0 || index >= GetCount())
        return;
    // The item goes last: releasing it may run a script that reads this list.
    const bp::object removed = items[index];
    items.erase(items.begin() + index);
    texts.erase(texts.begin() + index);
    if (handle)
        GetToolkit().DeleteString(handle, index);
}

void ItemsControl::Clear() {
    if (handle)
        GetToolkit().ResetContent(handle);
    // Moved out first: releasing an item may run a script that touches this list.
    std::vector<bp::object> gone;
    gone.swap(items);
    texts.clear();
}

bp::object ItemsControl::GetItem(int index) const {
    if (index < 0 || index >= GetCount())
        return bp::object();
    return items[index];
}

void ItemsControl::SetItem(int index, const bp::object& item) {
    if (index < 0 || index >= GetCount())
        return;
    const std::string shown = ShownText(item);
    // Asking the item's text ran script code, which may have emptied or shortened the list.
    if (index >= GetCount())
        return;
    // Out, then in at its place: the same place unless the box is sorted. The stored selection
    // stays with its entry, and follows the replaced entry when that one was selected. The old
    // item goes last: releasing it may run a script that touches this list.
    const bp::object replaced = items[index];
    items.erase(items.begin() + index);
    texts.erase(texts.begin() + index);
    // The sorted place is computed with the replaced entry already out of the list.
    const int place = sorted ? SortedPlace(shown) : index;
    items.insert(items.begin() + place, item);
    texts.insert(texts.begin() + place, shown);
    if (selected_index == index) {
        selected_index = place;
    } else if (selected_index >= 0) {
        // Example of following an unrelated selection: with selected 5, index 2 and place 7,
        // removal moves it to 4, and since 4 < 7 it stays 4; with selected 1, index 3 and place 0,
        // it stays 1 after removal and moves to 2 after the insertion.
        const int after_removal = selected_index > index ? selected_index - 1 : selected_index;
        selected_index = after_removal >= place ? after_removal + 1 : after_removal;
    }
    if (handle) {
        NativeToolkit& toolkit = GetToolkit();
        toolkit.DeleteString(handle, index);
        toolkit.InsertString(handle, place, shown);
        // The control's selection is set again from the recomputed stored index after the delete
        // and insert.
        toolkit.SetCurSel(handle, selected_index);
    }
}

int ItemsControl::GetSelectedIndex() {
    if (handle)
        selected_index = GetToolkit().GetCurSel(handle);
    return selected_index;
}

void ItemsControl::SetSelectedIndex(int index) {
    // Without a control the index is only stored, and Initialize sends it later.
    selected_index = index;
    if (handle)
        GetToolkit().SetCurSel(handle, index);
}

bp::object ItemsControl::GetSelectedItem() {
    return GetItem(GetSelectedIndex());
}

void ItemsControl::SetSelectedItem(const bp::object& item) {
    // With no selection (-1), SetItem finds the index out of range and nothing changes.
    SetItem(GetSelectedIndex(), item);
}

// --- CheckBox and RadioButton --------------------------------------------------------------------

bool CheckButton::Initialize() {
    // Check state is addressed through the parent window and this control's id, not through the
    // control's own handle.
    GetToolkit().SetChecked(parent_handle, control_id, checked);
    return Widget::Initialize();
}

// A user's click on a radio button unchecks the others without a word to them.
void CheckButton::ReadBack() {
    // This stores whatever state the control holds now, including a check the user's click
    // removed.
    IsChecked();
    Widget::ReadBack();
}

bool CheckButton::IsChecked() {
    if (handle)
        checked = GetToolkit().IsChecked(parent_handle, control_id);
    return checked;
}

void CheckButton::SetChecked(bool value) {
    checked = value;
    if (handle)
        GetToolkit().SetChecked(parent_handle, control_id, checked);
}

void RadioButton::OnCommand(Handle, std::uint32_t, std::uint16_t, std::intptr_t lparam) {
    Fire(Click, bp::object(static_cast<long long>(lparam)));
}

void CheckBox::OnCommand(Handle, std::uint32_t, std::uint16_t, std::intptr_t) {
    // The event reports the state read from the control after the click, which also updates the
    // stored value.
    const bool now = IsChecked();
    Fire(CheckStateChanged, bp::object(now));
}

// --- TrackBar ------------------------------------------------------------------------------------

bool TrackBar::Initialize() {
    NativeToolkit& toolkit = GetToolkit();
    // The toolkit receives the stored thumb length, range and selection before the position.
    toolkit.SetThumbLength(handle, thumb_length);
    toolkit.SetTrackRangeMin(handle, range_min);
    toolkit.SetTrackRangeMax(handle, range_max);
    toolkit.SetSelStart(handle, selection_start);
    toolkit.SetSelEnd(handle, selection_end);
    toolkit.SetTrackPos(handle, value);
    return Widget::Initialize();
}

void TrackBar::OnCommand(Handle, std::uint32_t message, std::uint16_t code, std::intptr_t) {
    // Only horizontal scroll messages reach here, and only thumb-track and end-track fire;
    // thumb-track repeats while the thumb is dragged.
    if (message != Message::HScroll || (code != Scroll::ThumbTrack && code != Scroll::EndTrack))
        return;
    Fire(ValueChanged, bp::object(GetValue()));
}

void TrackBar::ReadBack() {
    // Each getter stores the live value, so the fields hold what the control showed.
    GetValue();
    GetRange();
    GetThumbLength();
    GetSelection();
    Widget::ReadBack();
}

int TrackBar::GetValue() {
    if (handle)
        value = GetToolkit().GetTrackPos(handle);
    return value;
}

void TrackBar::SetValue(int v) {
    value = v;
    if (handle)
        GetToolkit().SetTrackPos(handle, value);
}

range_t TrackBar::GetRange() {
    if (handle) {
        range_min = GetToolkit().GetTrackRangeMin(handle);
        range_max = GetToolkit().GetTrackRangeMax(handle);
    }
    return {range_min, range_max};
}

void TrackBar::SetRange(const range_t& range) {
    range_min = range.min;
    range_max = range.max;
    if (handle) {
        GetToolkit().SetTrackRangeMin(handle, range_min);
        GetToolkit().SetTrackRangeMax(handle, range_max);
    }
}

int TrackBar::GetThumbLength() {
    if (handle)
        thumb_length = GetToolkit().GetThumbLength(handle);
    return thumb_length;
}

void TrackBar::SetThumbLength(int length) {
    thumb_length = length;
    if (handle)
        GetToolkit().SetThumbLength(handle, length);
}

range_t TrackBar::GetSelection() {
    if (handle) {
        selection_start = GetToolkit().GetSelStart(handle);
        selection_end = GetToolkit().GetSelEnd(handle);
    }
    return {selection_start, selection_end};
}

void TrackBar::SetSelection(const range_t& selection) {
    selection_start = selection.min;
    selection_end = selection.max;
    if (handle) {
        GetToolkit().SetSelStart(handle, selection_start);
        GetToolkit().SetSelEnd(handle, selection_end);
    }
}

// --- ProgressBar ---------------------------------------------------------------------------------

bool ProgressBar::Initialize() {
    GetToolkit().SetProgressRange(handle, range_min, range_max);
    GetToolkit().SetProgressPos(handle, value);
    return Widget::Initialize();
}

void ProgressBar::ReadBack() {
    GetValue();
    GetRange();
    Widget::ReadBack();
}

int ProgressBar::GetValue() {
    if (handle)
        value = GetToolkit().GetProgressPos(handle);
    return value;
}

void ProgressBar::SetValue(int v) {
    value = v;
    if (handle)
        GetToolkit().SetProgressPos(handle, value);
}

range_t ProgressBar::GetRange() {
    if (handle) {
        // The boolean chooses which end of the range to ask for: true for the minimum, false for
        // the maximum.
        range_min = GetToolkit().GetProgressRange(handle, true);
        range_max = GetToolkit().GetProgressRange(handle, false);
    }
    return {range_min, range_max};
}

void ProgressBar::SetRange(const range_t& range) {
    range_min = range.min;
    range_max = range.max;
    if (handle)
        GetToolkit().SetProgressRange(handle, range_min, range_max);
}

}  // namespace system
}  // namespace client
