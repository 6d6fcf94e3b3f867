// Everything done with one file: identify it, let its handler and name
// reader fill the record, show it, release it and, when the user confirmed
// Delete, remove it. The run and the host invocation both go this way.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "driver/content_hash.h"
#include "driver/file_ports.h"
#include "formats/byte_source.h"
#include "formats/detect.h"
#include "formats/format.h"
#include "formats/message.h"
#include "formats/reader.h"
#include "viewer/viewer_answer.h"

namespace sondrix {

struct ModuleInfo;

// One file being examined: its source and the two readers over it (the
// plain handle of detection and the name reader, the stream of the
// handlers and the song message).
struct OpenFile {
    explicit OpenFile(std::unique_ptr<ByteSource> file)
        : source(std::move(file)), handle(source), stream(source) {}
    CachedSource source;
    Reader handle;
    Reader stream;
    // A member of an archive is hashed as it streams out of the archive.
    std::function<ContentHash()> streamed_hash;
    // Bytes decoded from the file (a coded header, a packed module), which
    // both readers read in the file's place; the file's size stays its own.
    std::unique_ptr<ByteSource> decoded;
    PackedKind unpacked_from = PackedKind::none;

    void read_decoded(std::unique_ptr<ByteSource> bytes) {
        decoded = std::move(bytes);
        handle = Reader(*decoded);
        stream = Reader(*decoded);
    }
};

// For a format that keeps part of its file coded: the readers read it
// decoded from here on.
void decode_coded_part(OpenFile& file, const Format& format);

// The MD5 of the whole file being examined.
ContentHash content_hash_of(OpenFile& file);

// Steps up to the name reader, and the module facts when the record wants
// them. For a file of a kind the record is filled. With unpack, a packed module is examined as the
// module it holds, read from file.decoded; one that does not unpack stays a packed module.
Identification identify_file(OpenFile& file, ModuleInfo& info, MessageLocator& locator,
                             bool unpack = false);

// A file on its way in: its bytes, the name the user sees, and how to
// remove it (none for what cannot be removed on its own, such as a member
// of an archive).
struct IncomingFile {
    IncomingFile(std::unique_ptr<ByteSource> bytes, std::string shown_name,
                 std::unique_ptr<FileRemoval> remover)
        : source(std::move(bytes)), name(std::move(shown_name)), removal(std::move(remover)) {}

    std::unique_ptr<ByteSource> source;
    std::string name;
    std::unique_ptr<FileRemoval> removal;
    // A member of an archive: "archive/member path", as notices name it,
    // and how many archives lie around it (0 for a file on disk).
    std::string member_name;
    std::string archive; // the whole name of the archive it lies in
    int depth = 0;
    std::function<ContentHash()> streamed_hash; // for a member, when hashed

    const std::string& notice_name() const { return member_name.empty() ? name : member_name; }
};

// How an identified file is shown: the console report, the viewer, the
// host's quick-info panel. The user's answer comes back.
class FileShow {
  public:
    virtual ~FileShow() = default;
    virtual ViewerAnswer show(OpenFile& file, Kind kind, MessageLocator& locator, ModuleInfo& info,
                              Deletable deletable) = 0;
};

// What is done with a file of no kind that may hold files of its own (an
// archive): each is examined in turn. Nothing for a file that holds none,
// else how the user left the last one (Quit ends the walk).
class ContentsWalk {
  public:
    virtual ~ContentsWalk() = default;
    virtual std::optional<ViewerResult> walk(ByteSource& source, const IncomingFile& file) = 0;
};

// What happened to one file.
struct FileOutcome {
    Identification found;
    // Next or Quit, and whether Delete was confirmed; a file not shown
    // counts as Next.
    ViewerAnswer answer;
    // The system's reason when the confirmed removal failed.
    std::optional<std::string> removal_failure;
    // A file of no kind whose members were examined instead.
    bool held_files = false;
};

// What the user asked to see beyond the classic record.
struct ExamineOptions {
    // -t: the playing time in the song length field, in place of the
    // pattern count, for the kinds that have one.
    bool playing_time = false;
    // --preview: the report laid out for a pane this many columns wide.
    std::optional<unsigned> pane_width;
    // The catalogue forms: who made the file and how it is built.
    bool facts = false;
    // With -r in the report: the folder of the file on disk, which its
    // report and notices name it with.
    std::string folder;
    // A module packed as a whole is unpacked and examined as what it holds.
    bool unpack = false;
    // Where a file of neither a kind nor a packer goes: its members are
    // examined, when it is an archive.
    ContentsWalk* contents = nullptr;
    // --hash: the members of archives are hashed as they are unpacked.
    bool hash = false;
};

// The sequence: the record's file name is set from file.name, only a
// recognised music file is shown, and a file is removed only once it is
// closed.
FileOutcome examine_file(IncomingFile file, FileShow& show, ModuleInfo& info,
                         const ExamineOptions& options = {});

} // namespace sondrix
