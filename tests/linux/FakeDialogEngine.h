// Double Commander's published dialog interface played without the program: DialogBoxLFM
// reads the form text into a table of controls, runs the dialog procedure's
// DN_INITDIALOG, then plays the test's story for that form; SendDlgMsg answers from the
// table and reports changes made by code back to the procedure as the real engine does
// (setting an edit's text, a check box or a list selection raises DN_CHANGE). What the
// real engine draws is covered by the end-to-end runs under Xvfb.
#pragma once

#include "HostExtensionApi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fstest {

// One control as read from the form text; cls is its class name, and parent is the enclosing
// object's name, or empty for a control placed directly on the form.
struct FakeControl {
    std::string cls, parent, text;
    bool checked = false, enabled = true, visible = true;
    std::vector<std::string> items;
    int itemIndex = -1;
    // Raw values, still quoted and undecoded; only Caption and Text are decoded into text.
    std::map<std::string, std::string> props;  // as the form text gave them
};

// One shown dialog; it lives only while Run is executing, and its address is the dialog handle
// given to the plug-in's procedure.
struct FakeForm {
    std::string name, caption, source;
    std::map<std::string, FakeControl> controls;
    // Control names in the order the form text declares them, since the map sorts by name.
    std::vector<std::string> order;
    dcx::tDlgProc proc = nullptr;
    bool closed = false;
    intptr_t result = 0;
    std::string textBuffer;  // what DM_GETTEXT answered last

    // A missing control records a test failure and returns a shared dummy, so the test goes on
    // without crashing and later writes to it are harmless.
    FakeControl& At(const std::string& name) {
        auto it = controls.find(name);
        if (it == controls.end()) {
            ADD_FAILURE() << "no control " << name << " in form " << this->name;
            static FakeControl none;
            return none;
        }
        return it->second;
    }
    // SendDlgMsg casts this value back to the form, so the procedure reaches the same object that
    // raised the event.
    uintptr_t Handle() { return reinterpret_cast<uintptr_t>(this); }
    // The item name is copied because the procedure takes a writable char pointer.
    void Event(const std::string& item, intptr_t msg, intptr_t w = 0) {
        std::string copy = item;
        proc(Handle(), copy.data(), msg, w, 0);
    }
    // The user's actions.
    void Click(const std::string& item) { Event(item, dcx::DN_CLICK); }
    // Typing changes the text first, then raises DN_CHANGE, so the procedure reads the new text
    // with DM_GETTEXT.
    void Type(const std::string& item, const std::string& text) {
        At(item).text = text;
        Event(item, dcx::DN_CHANGE);
    }
    // The new check state travels in the w parameter, 1 for checked.
    void Toggle(const std::string& item) {
        At(item).checked = !At(item).checked;
        Event(item, dcx::DN_CHANGE, At(item).checked);
    }
    // For a combo box the text follows the chosen entry; index -1 clears the selection but keeps
    // the text.
    void Select(const std::string& item, int index) {
        FakeControl& c = At(item);
        c.itemIndex = index;
        if (c.cls == "TComboBox" && index >= 0) c.text = c.items.at(size_t(index));
        Event(item, dcx::DN_CHANGE, index);
    }
    // Picks by entry text; an entry that is absent records a failure and sends no event.
    void Select(const std::string& item, const std::string& entry) {
        const auto& items = At(item).items;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == entry) return Select(item, int(i));
        ADD_FAILURE() << "no entry " << entry << " in " << item;
    }
    void DoubleClick(const std::string& item) { Event(item, dcx::DN_DBLCLICK); }
    // w points at a local key code that is valid only during the call.
    void Key(const std::string& item, uint16_t key) {
        Event(item, dcx::DN_KEYDOWN, reinterpret_cast<intptr_t>(&key));
    }
    // A control is on screen when it and every parent is visible.
    bool Showing(const std::string& item) {
        // Walks up the parent names until the empty parent of a top-level control; any hidden link
        // hides the item.
        for (std::string n = item; !n.empty(); n = At(n).parent)
            if (!At(n).visible) return false;
        return true;
    }
};

// Stands in for the host's dialog functions; the plug-in is given the two static entry points,
// which forward to the engine constructed most recently.
class FakeDialogEngine {
public:
    // Stories for the forms the plug-in shows, by form name, played in order.
    std::map<std::string, std::deque<std::function<void(FakeForm&)>>> Stories;
    // Together with Sources, one entry per DialogBoxLFM call, including forms that have no story.
    std::vector<std::string> Shown;  // names of the forms shown, in order
    std::vector<std::string> Sources;
    int Unknown = 0;                 // messages sent for a control the form lacks

    // One engine at a time: the constructor registers it and the destructor clears it, so the
    // static callbacks must not run outside an engine's lifetime.
    static FakeDialogEngine*& Current() {
        static FakeDialogEngine* e = nullptr;
        return e;
    }
    FakeDialogEngine() { Current() = this; }
    ~FakeDialogEngine() { Current() = nullptr; }

    // data points at size bytes of form text, which need not end in a zero byte.
    static int32_t DialogBoxLFM(intptr_t data, uint32_t size, dcx::tDlgProc proc) {
        return Current()->Run(std::string(reinterpret_cast<const char*>(data), size), proc);
    }
    static intptr_t SendDlgMsg(uintptr_t dlg, char* item, intptr_t msg, intptr_t w, intptr_t l) {
        return Current()->Message(*reinterpret_cast<FakeForm*>(dlg), item ? item : "", msg, w, l);
    }

    // The form text's strings: quoted runs and #code characters.
    static std::string Decode(const std::string& v) {
        // Pieces outside quotes and codes, such as spaces and '+', are skipped; for example
        // 'a'#233'b' gives "a", then bytes C3 A9, then "b", and 'It''s' gives It's.
        std::string out;
        for (size_t i = 0; i < v.size();) {
            if (v[i] == '\'') {
                for (++i; i < v.size(); ++i) {
                    if (v[i] == '\'' && i + 1 < v.size() && v[i + 1] == '\'') {
                        out += '\'';
                        ++i;
                    } else if (v[i] == '\'') {
                        ++i;
                        break;
                    } else {
                        out += v[i];
                    }
                }
            } else if (v[i] == '#') {
                size_t end = i + 1;
                while (end < v.size() && isdigit(static_cast<unsigned char>(v[end]))) ++end;
                const unsigned long cp = std::stoul(v.substr(i + 1, end - i - 1));
                AppendUtf8(out, cp);
                i = end;
            } else {
                ++i;
            }
        }
        return out;
    }

private:
    // Example: 233 is below 0x800, so the bytes are 0xC0|(233>>6)=0xC3 and 0x80|(233&0x3F)=0xA9.
    static void AppendUtf8(std::string& out, unsigned long cp) {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    // Removes leading spaces only, which takes away the form text's indentation.
    static std::string Trim(const std::string& s) {
        const size_t a = s.find_first_not_of(' ');
        return a == std::string::npos ? std::string() : s.substr(a);
    }

    // The stack holds the names of the open objects: its bottom is the form, and a property line
    // belongs to the object on top.
    static void Parse(const std::string& text, FakeForm& form) {
        std::vector<std::string> stack;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            const std::string line = Trim(text.substr(start, end - start));
            start = end + 1;
            if (line.rfind("object ", 0) == 0) {
                const size_t colon = line.find(':');
                const std::string name = line.substr(7, colon - 7);
                const std::string cls = Trim(line.substr(colon + 1));
                if (stack.empty()) {
                    form.name = name;
                } else {
                    FakeControl c;
                    c.cls = cls;
                    // With only the form open, the new control sits directly on the form and gets
                    // an empty parent.
                    c.parent = stack.size() > 1 ? stack.back() : "";
                    form.controls[name] = c;
                    form.order.push_back(name);
                }
                stack.push_back(name);
            } else if (line == "end") {
                stack.pop_back();
            } else if (!stack.empty()) {
                const size_t eq = line.find(" = ");
                // Every other line inside an object must read "key = value"; otherwise the test
                // fails and parsing stops here.
                ASSERT_NE(eq, std::string::npos) << line;
                const std::string key = line.substr(0, eq), value = line.substr(eq + 3);
                // On the form itself only the caption is kept.
                if (stack.size() == 1) {
                    if (key == "Caption") form.caption = Decode(value);
                    continue;
                }
                FakeControl& c = form.controls[stack.back()];
                c.props[key] = value;
                if (key == "Caption" || key == "Text") c.text = Decode(value);
                // Any value other than the exact word True counts as false.
                if (key == "Checked") c.checked = value == "True";
                if (key == "Enabled") c.enabled = value == "True";
                if (key == "Visible") c.visible = value == "True";
            }
        }
    }

    // The procedure may close the dialog during DN_INITDIALOG, and then the story queued for that
    // form is left for a later showing.
    int32_t Run(const std::string& text, dcx::tDlgProc proc) {
        auto form = std::make_unique<FakeForm>();
        form->source = text;
        form->proc = proc;
        Parse(text, *form);
        Shown.push_back(form->name);
        Sources.push_back(text);
        form->Event("", dcx::DN_INITDIALOG);
        auto& queue = Stories[form->name];
        if (!form->closed && !queue.empty()) {
            auto story = queue.front();
            queue.pop_front();
            story(*form);
        }
        // Only a DM_CLOSE with w equal to 1 makes the call return -1; every other close, or none,
        // returns 0.
        return form->result == 1 ? -1 : 0;
    }

    // DM_CLOSE works whatever item is named; messages for the form itself answer only DM_GETTEXT,
    // with the caption.
    intptr_t Message(FakeForm& form, const std::string& item, intptr_t msg, intptr_t w, intptr_t) {
        if (msg == dcx::DM_CLOSE) {
            form.closed = true;
            form.result = w;
            return 0;
        }
        if (item.empty() || item == form.name) {
            if (msg == dcx::DM_GETTEXT) return reinterpret_cast<intptr_t>(form.caption.c_str());
            return 0;
        }
        auto it = form.controls.find(item);
        if (it == form.controls.end()) {
            ++Unknown;
            return 0;
        }
        FakeControl& c = it->second;
        const bool list = c.cls == "TListBox" || c.cls == "TComboBox";
        switch (msg) {
            case dcx::DM_GETTEXT:
                form.textBuffer = c.text;
                // The pointer stays valid until the next DM_GETTEXT on the same form overwrites
                // textBuffer.
                return reinterpret_cast<intptr_t>(form.textBuffer.c_str());
            case dcx::DM_SETTEXT:
                // Version 1.0.10 sets the text of buttons, edits, combo boxes, group
                // boxes, labels and memos only: a check box keeps its caption.
                if (c.cls == "TCheckBox") return 0;
                c.text = reinterpret_cast<const char*>(w);
                // Only edits and memos report the new text through DN_CHANGE.
                if (c.cls == "TEdit" || c.cls == "TMemo") form.Event(item, dcx::DN_CHANGE);
                return 0;
            case dcx::DM_GETCHECK: return c.checked ? 1 : 0;
            case dcx::DM_SETCHECK:
                // DN_CHANGE is raised only when the state really changes, so setting the same
                // value raises no event.
                if (c.checked != (w != 0)) {
                    c.checked = w != 0;
                    form.Event(item, dcx::DN_CHANGE, w);
                }
                return 0;
            // Enabling and showing raise no events.
            case dcx::DM_ENABLE: c.enabled = w != 0; return 0;
            case dcx::DM_SHOWITEM: c.visible = w != 0; return 0;
            case dcx::DM_SETFOCUS: return 0;
        }
        // The messages below apply only to list boxes and combo boxes; any other control answers
        // 0.
        if (!list) return 0;
        switch (msg) {
            case dcx::DM_LISTGETCOUNT: return intptr_t(c.items.size());
            case dcx::DM_LISTADDSTR:
                c.items.push_back(reinterpret_cast<const char*>(w));
                return intptr_t(c.items.size()) - 1;
            case dcx::DM_LISTDELETE:
                // An index out of range deletes nothing; a selection that now points past the end
                // becomes -1.
                if (w >= 0 && size_t(w) < c.items.size()) c.items.erase(c.items.begin() + w);
                if (c.itemIndex >= int(c.items.size())) c.itemIndex = -1;
                return 0;
            case dcx::DM_LISTGETITEMINDEX: return c.itemIndex;
            case dcx::DM_LISTSETITEMINDEX:
                c.itemIndex = int(w);
                // Only a list box raises DN_CHANGE here, and a combo box's text is not updated,
                // unlike Select.
                if (c.cls == "TListBox") form.Event(item, dcx::DN_CHANGE, w);
                return 0;
            case dcx::DM_LISTGETITEM:
                // Out-of-range indexes return a null pointer.
                return w >= 0 && size_t(w) < c.items.size()
                           ? reinterpret_cast<intptr_t>(c.items[size_t(w)].c_str())
                           : 0;
        }
        return 0;
    }
};

}  // namespace fstest
