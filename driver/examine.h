// Everything done with one open file: identify it, let its handler and
// name reader fill the record, then report it or show it.
#pragma once

#include <memory>

#include "formats/byte_source.h"
#include "formats/detect.h"
#include "formats/message.h"
#include "formats/reader.h"

namespace sondrix {

struct ModuleInfo;
class OutputStream;

enum ExaminationResult {
    examined_mmc = -2, // packed with Music Module Compressor
    examined_powerpacker = -1,
    examined_next = 0,
    examined_quit = 1,
    examined_unknown = 2,
};

// What the user asked for when leaving a file in the viewer.
struct ViewerOutcome {
    int result = examined_next; // examined_next or examined_quit
    // Confirmed Delete, not taken back: the run removes the file once it
    // is closed.
    bool remove_file = false;
};

// The full-screen side of an examination; absent in console mode.
class FileViewer {
  public:
    virtual ~FileViewer() = default;
    // Shows the file until the user asks for the next one or to quit.
    virtual ViewerOutcome show(Reader& stream, Kind kind, MessageLocator& locator,
                               ModuleInfo& info) = 0;
};

// One file being examined: its source and the two readers over it (the
// plain handle of detection and the name readers, the stream of the
// handlers and the song message).
struct OpenFile {
    explicit OpenFile(std::unique_ptr<ByteSource> file)
        : source(std::move(file)), handle(source), stream(source) {}
    CachedSource source;
    Reader handle;
    Reader stream;
};

// Steps up to the name reader. For a file of a kind the record is filled.
Identification identify_file(OpenFile& file, ModuleInfo& info, MessageLocator& locator);

// The result for a file of no kind: a packed module or an unknown file.
int unidentified_result(const Identification& found);

// The whole examination: the console report goes to out when viewer is null.
// remove_file, when given, tells whether the viewer's user confirmed Delete.
int examine_file(OpenFile& file, ModuleInfo& info, OutputStream& out, FileViewer* viewer,
                 bool* remove_file = nullptr);

} // namespace sondrix
