// Write keytable and Read keytable: the transfer box, the image sent to the keyboard and read
// back to check it, and the upload that replaces the table only when a whole key table arrived.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/image_layout.h"
#include "core/image_reader.h"
#include "core/image_writer.h"
#include "editor/screen/messages.h"
#include "editor/transfer/link_output.h"
#include "editor/transfer/transfer.h"
#include "kblink/learn.h"
#include "kblink/link.h"
#include "kblink/protocol.h"
#include "kblink/serial.h"
#include "platform/console.h"
#include "tui/frame.h"
#include "tui/keys.h"
#include "tui/print.h"

using namespace core;

using namespace kblink;

using namespace tui;

namespace editor {

namespace {

constexpr int kBoxHeight = 7, kBoxWidth = 40;
constexpr int kWriteBuffer = 8193;             // image buffer of a write (at least)
constexpr int kUploadLimit = 16385;            // codes of a whole 8 KB EEPROM and the end byte
constexpr int kResultColumn = 15;              // after "writing ... " / "reading ... "
constexpr int kProgressInner = kBoxWidth - 4;  // inside of the progress frame
constexpr const char* kStopText = " Esc=Stop ";

bool last_read_loaded = false;

// The box of a transfer: "writing ... " or "reading ... ", the frame of the progress bar on
// row 4, on its lower edge the character tried again, and below it how to stop.
class TransferBox {
  public:
    explicit TransferBox(const char* title) {
        install_link_output();
        handle_ = open_box(kBoxHeight, kBoxWidth, 0x1E, 0x1E);
        print_at(2, 3, title);
        print_at(3, 2, "\xDA" + std::string(kProgressInner, '\xC4') + "\xBF");
        print_at(4, 2, "\xB3");
        print_at(4, kBoxWidth - 1, "\xB3");
        clear_edge();
        print_at(6, 15, kStopText);
        locate(handle_, 4, 3);
        set_progress_frame(handle_, 4, 3, kProgressInner);
        platform::console().present();
    }
    ~TransferBox() {
        set_progress_frame(0);
        if (frame_open(handle_)) frame(handle_, kOpClose, nullptr, 0);
    }
    TransferBox(const TransferBox&) = delete;
    TransferBox& operator=(const TransferBox&) = delete;

    void print_at(int row, int column, const std::string& text) {
        locate(handle_, row, column);
        printl(handle_, kColText, text.c_str());
    }
    // The next exchange draws its progress bar from the start of the frame again.
    void restart_progress() {
        print_at(4, 3, std::string(kProgressInner, ' '));
        clear_edge();
        locate(handle_, 4, 3);
    }
    // The bar as the share `done` of `total` of the transfer's own exchange, once the checks
    // that followed it have drawn theirs.
    void show_share(int done, int total) {
        const int cells = total > 0 ? static_cast<int>(int64_t{kProgressInner} * done / total) : 0;
        print_at(4, 3,
                 std::string(static_cast<size_t>(cells), '\xB2') +
                     std::string(static_cast<size_t>(kProgressInner - cells), ' '));
    }
    // The lower edge of the progress frame without a text on it.
    void clear_edge() { print_at(5, 2, "\xC0" + std::string(kProgressInner, '\xC4') + "\xD9"); }
    // A remark centred on the lower edge of the progress frame.
    void remark(const std::string& text) {
        print_at(5, 2 + (kProgressInner + 2 - static_cast<int>(text.size())) / 2, text);
    }
    // The " Ok " button; waits for Enter, Esc, the button or the time-out.
    int wait() {
        set_progress_frame(0);
        print_at(6, 15, std::string(std::strlen(kStopText), ' '));
        add_button(handle_, 6, 18, " Ok ", kKeyEsc);
        return wait_box_answer();
    }

  private:
    int handle_ = -1;
};

// How an upload ended.
enum class Upload { Complete, Nothing, CutShort, Faulty, NoTable, Unconfirmed };

// Checks the codes of an upload and decodes them into `bytes`. Complete means: the keyboard's
// end byte came last, every code before it is a hex digit and they pair up, and the size field
// of the image lies between its header and the number of bytes that arrived.
Upload decode_upload(const std::vector<uint8_t>& codes, std::vector<uint8_t>& bytes) {
    if (codes.size() < 2) return Upload::Nothing;
    if (codes.back() != kblink::kUploadEnd) return Upload::CutShort;
    const size_t digits = codes.size() - 1;
    if (digits % 2 != 0) return Upload::Faulty;
    for (size_t i = 0; i < digits; ++i)
        if (scan2num(codes[i]) > 15) return Upload::Faulty;
    bytes.resize(digits / 2);
    scan2bin(codes.data(), bytes.data(), bytes.size());
    if (bytes.size() < static_cast<size_t>(image::kHeaderSize)) return Upload::NoTable;
    const int size = image::get16(&bytes[image::kSizeField]);
    if (size < image::kHeaderSize || static_cast<size_t>(size) > bytes.size())
        return Upload::NoTable;
    return Upload::Complete;
}

const char* upload_remark(Upload u) {
    switch (u) {
        case Upload::CutShort:
            return " incomplete - table not changed ";
        case Upload::Faulty:
            return " faulty data - table not changed ";
        case Upload::NoTable:
            return " no key table - table not changed ";
        case Upload::Unconfirmed:
            return " reads differ - table not changed ";
        default:
            return nullptr;
    }
}

// Uploads the keyboard's EEPROM and decodes it; `received` gets the number of codes. A byte
// that arrived damaged on the serial port (and was dropped there) makes the upload faulty.
Upload read_keyboard(std::vector<uint8_t>& bytes, int& received) {
    std::vector<uint8_t> codes(kUploadLimit + 1, 0);
    const long damaged = kblink::serial_damaged();
    received = upload(codes.data(), kUploadLimit);
    codes.resize(static_cast<size_t>(std::max(received, 0)));
    Upload result = decode_upload(codes, bytes);
    if (result == Upload::Complete && kblink::serial_damaged() != damaged) result = Upload::Faulty;
    return result;
}

// The table in an image or EEPROM content: its bytes from 4 up to its size field (empty when
// the size field does not fit).
std::vector<uint8_t> table_part(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < static_cast<size_t>(image::kHeaderSize)) return {};
    const size_t size = image::get16(&bytes[image::kSizeField]);
    if (size < static_cast<size_t>(image::kHeaderSize) || size > bytes.size()) return {};
    return {bytes.begin() + image::kMagicSize, bytes.begin() + static_cast<long>(size)};
}

// Reads the keyboard's table alone (upload table): bytes 4 up to its size field. False unless
// it arrived whole and undamaged, ended by the keyboard's end byte, as long as its size field
// says. It checks a read of the whole EEPROM at a fraction of its time.
bool read_table(std::vector<uint8_t>& table) {
    table.clear();
    std::vector<uint8_t> codes(kUploadLimit + 1, 0);
    const long damaged = kblink::serial_damaged();
    const int received = upload(codes.data(), kUploadLimit, kblink::kUploadTable);
    codes.resize(static_cast<size_t>(std::max(received, 0)));
    if (codes.size() < 2 || codes.back() != kblink::kUploadEnd || (codes.size() - 1) % 2 != 0)
        return false;
    for (size_t i = 0; i + 1 < codes.size(); ++i)
        if (scan2num(codes[i]) > 15) return false;
    std::vector<uint8_t> bytes((codes.size() - 1) / 2);
    scan2bin(codes.data(), bytes.data(), bytes.size());
    // The size field sits at offset 6 of the image, 2 of what travels.
    const size_t at = image::kSizeField - image::kMagicSize;
    if (kblink::serial_damaged() != damaged || bytes.size() < at + 2 ||
        image::get16(&bytes[at]) != bytes.size() + image::kMagicSize)
        return false;
    table = std::move(bytes);
    return true;
}

// True when two images or EEPROM contents hold the same table: the same size field, and the
// same bytes after the magic up to that size.
bool same_table(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const size_t header = image::kHeaderSize;
    if (a.size() < header || b.size() < header) return false;
    const size_t size = image::get16(&a[image::kSizeField]);
    if (image::get16(&b[image::kSizeField]) != size || size < header || size > a.size() ||
        size > b.size())
        return false;
    return std::equal(a.begin() + image::kMagicSize, a.begin() + static_cast<long>(size),
                      b.begin() + image::kMagicSize);
}

// Write keytable reads the table back and compares it, unless KTB_NOVERIFY is set.
bool verify_writes() {
    const char* off = std::getenv("KTB_NOVERIFY");
    return off == nullptr || *off == '\0';
}

// Where the keyboard is looked for, for the messages.
std::string where() {
    return use_interface.interface != 0 ? "on COM" + std::to_string(use_interface.interface)
                                        : "on the keyboard cable";
}

// Why the last exchange failed, from how its last byte went; empty when its bytes went out.
std::string link_failure() {
    const bool serial = use_interface.interface != 0;
    switch (exchange_failure()) {
        case kblink::Sent::no_line:
            if (!serial && kblink::cable_error().empty())
                return "The keyboard cable could not be opened.";
            if (!serial) return "Keyboard cable: " + kblink::cable_error();
            return "The line " + where() + " went away.";
        case kblink::Sent::silent:
            return "The keyboard does not answer " + where() + ".";
        case kblink::Sent::refused:
            return "The keyboard refused a byte three times.";
        case kblink::Sent::damaged:
            return "An answer of the keyboard arrived damaged " + where() + ".";
        case kblink::Sent::duplicated:
            return "The keyboard answered a byte twice: it may hold that byte twice.";
        case kblink::Sent::acknowledged:
            break;
    }
    return {};
}

// How the link failed, else `otherwise`.
std::string failure_or(std::string otherwise) {
    std::string link = link_failure();
    return link.empty() ? otherwise : link;
}

// A failed transfer says why in an error box, unless the link has said it in its own (a port
// that could not be opened).
void report_failure(const std::string& why) {
    if (!link_said_why()) show_error("%s", why.c_str());
}

// The end of a transfer that Esc stopped.
int stopped(TransferBox& box, const std::string& count, const char* remark) {
    box.print_at(2, kResultColumn, "stopped.");
    box.print_at(4, 12, count);
    box.clear_edge();
    box.remark(remark);
    return box.wait();
}

}  // namespace

int ktb_write() {
    TransferBox box("writing ... ");
    const StopLinkOnEsc stop;
    const int size = ktb_table_size();
    std::vector<uint8_t> image(static_cast<size_t>(std::max(kWriteBuffer, size)), 0);
    const int n = build_image(image) - image::kMagicSize;
    const bool verify = verify_writes() && n > 0;
    std::vector<uint8_t> written, old;
    if (verify) {
        written.assign(image.begin(), image.begin() + n + image::kMagicSize);
        // The table the keyboard holds now, to tell it apart after a failed write.
        int received = 0;
        if (read_keyboard(old, received) != Upload::Complete) old.clear();
        box.show_share(0, 1);
        if (stop.stopped())
            return stopped(box, "0 bytes written", " the keyboard holds its old table ");
        if (received == 0) {
            // A keyboard that takes no upload takes no download either.
            box.print_at(2, kResultColumn, "not ok.");
            box.print_at(4, 12, "0 bytes written");
            report_failure(failure_or("The keyboard sent no table " + where() + "."));
            return box.wait();
        }
        box.restart_progress();
    }
    int sent = 0;
    if (n > 0) {
        std::vector<uint8_t> text(2 * static_cast<size_t>(n) + 2, 0);
        bin2scan(image.data() + image::kMagicSize, text.data(), static_cast<size_t>(n));
        image.clear();
        sent = download(text.data(), 2 * n + 1);
    }
    bool done = sent == 2 * n + 1;
    // A download without its end character is dropped by the keyboard.
    if (stop.stopped() && !done) {
        return stopped(box, std::to_string(sent > 0 ? sent / 2 + 4 : 0) + " bytes written",
                       " the keyboard keeps its old table ");
    }
    const char* remark = nullptr;
    // Said before the read-back replaces how the last byte went.
    std::string why = done ? std::string() : link_failure();
    if (verify && sent > 0) {
        // A keyboard that stopped answering is not asked again.
        const kblink::Sent last = kblink::last_sent();
        std::vector<uint8_t> back;
        int received = 0;
        bool read = false;
        if (last != kblink::Sent::silent && last != kblink::Sent::no_line) {
            box.restart_progress();
            read = read_keyboard(back, received) == Upload::Complete;
        }
        if (stop.stopped()) {
            box.show_share(sent, 2 * n + 1);
            return stopped(box, std::to_string(sent / 2 + 4) + " bytes written",
                           " the keyboard's table is not checked ");
        }
        done = read && same_table(back, written);
        bool holds_old = read && !old.empty() && same_table(back, old);
        // A read-back that differs may itself have been damaged on the way: the table alone is
        // read once more before the write counts as failed.
        if (!done && !holds_old && last != kblink::Sent::silent && last != kblink::Sent::no_line) {
            box.restart_progress();
            std::vector<uint8_t> table;
            if (read_table(table)) {
                done = table == table_part(written);
                holds_old = !old.empty() && table == table_part(old);
            }
        }
        if (why.empty() && !done) {
            why = read ? "The table read back differs from the table written."
                       : "The table could not be read back " + where() + ".";
        }
        if (done) {
            remark = " the keyboard holds the new table ";
        } else if (holds_old) {
            remark = " the keyboard holds its old table ";
        } else {
            remark = " the keyboard's table is unknown ";
        }
    }
    box.print_at(2, kResultColumn, done ? "done." : "not ok.");
    // The bar tells how far the table went, not how far its checks got.
    box.show_share(done ? 1 : sent, done ? 1 : 2 * n + 1);
    box.print_at(4, 12, std::to_string(sent > 0 ? sent / 2 + 4 : 0) + " bytes written");
    box.clear_edge();
    if (remark) box.remark(remark);
    if (!done) report_failure(why.empty() ? "The keyboard did not take the table." : why);
    return box.wait();
}

int ktb_read() {
    last_read_loaded = false;
    TransferBox box("reading ... ");
    const StopLinkOnEsc stop;
    std::vector<uint8_t> bytes;
    int received = 0;
    Upload result = read_keyboard(bytes, received);
    if (stop.stopped() && result != Upload::Complete)
        return stopped(box, std::to_string(received / 2) + " Bytes read", " table not changed ");
    // The table replaces the one in the editor only when a second read of it agrees; when that
    // one differs, a third decides, and two agreeing reads of the table alone are loaded.
    if (result == Upload::Complete) {
        const std::vector<uint8_t> first = table_part(bytes);
        std::vector<uint8_t> check, again;
        box.restart_progress();
        const bool checked = read_table(check);
        if (!checked || check != first) {
            box.restart_progress();
            const bool read_again = read_table(again);
            if (read_again && checked && again == check) {
                bytes.assign(image::kMagicSize, 0);
                bytes.insert(bytes.end(), again.begin(), again.end());
            } else if (!read_again || again != first) {
                result = Upload::Unconfirmed;
            }
        }
    }
    if (stop.stopped() && result != Upload::Complete)
        return stopped(box, std::to_string(received / 2) + " Bytes read", " table not changed ");
    if (result == Upload::Complete) {
        load_table_from_image(bytes.data(), static_cast<int>(bytes.size()), kReadAll);
        last_read_loaded = true;
    }
    box.print_at(2, kResultColumn, result == Upload::Complete ? "done." : "not possible.");
    if (result == Upload::Complete) box.show_share(1, 1);
    box.print_at(4, 14, std::to_string(received / 2) + " Bytes read");
    box.clear_edge();
    if (const char* remark = upload_remark(result)) box.remark(remark);
    if (result == Upload::Nothing)
        report_failure(failure_or("The keyboard sent no table " + where() + "."));
    if (result == Upload::CutShort)
        report_failure(failure_or("The keyboard stopped sending before the end of its table."));
    return box.wait();
}

bool ktb_read_loaded() {
    return last_read_loaded;
}

}  // namespace editor
