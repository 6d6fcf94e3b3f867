#include "driver/decoder_memory.h"

#include <lzma.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace sondrix {

namespace {

// The layouts' fixed parts.
constexpr uint64_t xz_stream_header_size = 12;
constexpr size_t lzma_alone_properties_size = 5; // lc/lp/pb, then the dictionary
constexpr uint64_t lzip_dictionary_at = 5;
// Block headers looked at in one xz stream: a stream written on all cores
// has a few per gigabyte; a stream of more is checked as far as that.
constexpr size_t most_blocks_checked = 4096;

// Memory of a raw decoder of the filters, or none when they are not valid.
std::optional<uint64_t> raw_decoder_memory(const lzma_filter* filters) {
    uint64_t memory = lzma_raw_decoder_memusage(filters);
    if (memory == UINT64_MAX) return std::nullopt;
    return memory;
}

struct Filters {
    std::array<lzma_filter, LZMA_FILTERS_MAX + 1> list{};
    Filters() { list[0].id = LZMA_VLI_UNKNOWN; }
    ~Filters() { lzma_filters_free(list.data(), nullptr); }
};

// The decoder memory of the xz block whose header starts at offset.
std::optional<uint64_t> xz_block_memory(ByteSource& stream, uint64_t offset) {
    uint8_t header[LZMA_BLOCK_HEADER_SIZE_MAX];
    if (stream.read_at(offset, header, 1) != 1 || header[0] == 0) return std::nullopt;
    lzma_block block{};
    block.version = 1;
    block.header_size = lzma_block_header_size_decode(header[0]);
    if (stream.read_at(offset + 1, header + 1, block.header_size - 1) != block.header_size - 1)
        return std::nullopt;
    Filters filters;
    block.filters = filters.list.data();
    if (lzma_block_header_decode(&block, nullptr, header) != LZMA_OK) return std::nullopt;
    return raw_decoder_memory(filters.list.data());
}

// The index of every block, read from the end of the stream back.
lzma_index* xz_index(ByteSource& stream) {
    lzma_stream decoder = LZMA_STREAM_INIT;
    lzma_index* index = nullptr;
    constexpr uint64_t index_memory = 16 << 20;
    if (lzma_file_info_decoder(&decoder, &index, index_memory, stream.size()) != LZMA_OK)
        return nullptr;
    std::array<uint8_t, 8192> buffer;
    uint64_t at = 0;
    lzma_ret status = LZMA_OK;
    while (status == LZMA_OK) {
        if (decoder.avail_in == 0) {
            size_t got = stream.read_at(at, buffer.data(), buffer.size());
            at += got;
            decoder.next_in = buffer.data();
            decoder.avail_in = got;
            if (got == 0) break;
        }
        status = lzma_code(&decoder, LZMA_RUN);
        if (status == LZMA_SEEK_NEEDED) {
            at = decoder.seek_pos;
            decoder.avail_in = 0;
            status = LZMA_OK;
        }
    }
    lzma_end(&decoder);
    if (status != LZMA_STREAM_END) {
        lzma_index_end(index, nullptr);
        return nullptr;
    }
    return index;
}

std::optional<uint64_t> xz_memory(ByteSource& stream, XzBlocks blocks) {
    std::optional<uint64_t> most = xz_block_memory(stream, xz_stream_header_size);
    if (!most || blocks == XzBlocks::first) return most;
    if (lzma_index* index = xz_index(stream)) {
        lzma_index_iter block;
        lzma_index_iter_init(&block, index);
        for (size_t n = 0;
             n < most_blocks_checked && !lzma_index_iter_next(&block, LZMA_INDEX_ITER_BLOCK); ++n) {
            std::optional<uint64_t> memory =
                xz_block_memory(stream, block.block.compressed_file_offset);
            if (memory) most = std::max(*most, *memory);
        }
        lzma_index_end(index, nullptr);
    }
    return most;
}

// An LZMA1 decoder with these options, as .lzma and lzip streams take.
std::optional<uint64_t> lzma1_memory(const lzma_options_lzma& options) {
    lzma_options_lzma copy = options;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &copy}, {LZMA_VLI_UNKNOWN, nullptr}};
    return raw_decoder_memory(filters);
}

std::optional<uint64_t> lzma_alone_memory(ByteSource& stream) {
    uint8_t properties[lzma_alone_properties_size];
    if (stream.read_at(0, properties, sizeof properties) != sizeof properties) return std::nullopt;
    // Only a dictionary of 2^n or 2^n + 2^(n-1) bytes is taken for one,
    // which keeps other files from being read as streams.
    uint32_t dictionary = static_cast<uint32_t>(
        properties[1] | properties[2] << 8 | properties[3] << 16 | uint32_t{properties[4]} << 24);
    uint32_t top = dictionary == 0 ? 0 : uint32_t{1} << (31 - std::countl_zero(dictionary));
    bool taken = dictionary != 0 && (dictionary == top || dictionary == top + top / 2);
    if (!taken) return std::nullopt;
    lzma_filter filter{LZMA_FILTER_LZMA1, nullptr};
    if (lzma_properties_decode(&filter, nullptr, properties, sizeof properties) != LZMA_OK)
        return std::nullopt;
    std::optional<uint64_t> memory = lzma1_memory(*static_cast<lzma_options_lzma*>(filter.options));
    std::free(filter.options);
    return memory;
}

// lzip codes its dictionary in a byte: a power of two, less up to seven
// sixteenths of it.
std::optional<uint64_t> lzip_memory(ByteSource& stream) {
    uint8_t coded = 0;
    if (stream.read_at(lzip_dictionary_at, &coded, 1) != 1) return std::nullopt;
    uint32_t power = uint32_t{1} << (coded & 0x1F);
    lzma_options_lzma options{};
    options.dict_size = power - power / 16 * ((coded >> 5) & 7);
    options.lc = LZMA_LC_DEFAULT;
    options.lp = LZMA_LP_DEFAULT;
    options.pb = LZMA_PB_DEFAULT;
    return lzma1_memory(options);
}

} // namespace

std::optional<LzmaContainer> lzma_container_of(ByteSource& stream) {
    constexpr uint8_t xz_magic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
    constexpr uint8_t lzip_magic[] = {'L', 'Z', 'I', 'P'};
    // lc/lp/pb, the dictionary, the unpacked size (all ones: unknown).
    constexpr uint8_t most_properties = (4 * 5 + 4) * 9 + 8;
    constexpr uint8_t usual_properties[] = {0x5D, 0x5E};
    uint8_t head[13] = {};
    size_t got = stream.read_at(0, head, sizeof head);
    if (got >= sizeof xz_magic && std::equal(xz_magic, xz_magic + sizeof xz_magic, head))
        return LzmaContainer::xz;
    if (got >= sizeof lzip_magic && std::equal(lzip_magic, lzip_magic + sizeof lzip_magic, head))
        return LzmaContainer::lzip;
    if (got < sizeof head || head[0] > most_properties) return std::nullopt;
    bool size_unknown = std::all_of(head + 5, head + 13, [](uint8_t b) { return b == 0xFF; });
    bool usual = std::find(std::begin(usual_properties), std::end(usual_properties), head[0]) !=
                 std::end(usual_properties);
    if (size_unknown || usual) return LzmaContainer::lzma_alone;
    return std::nullopt;
}

std::optional<uint64_t> lzma_decoder_memory(ByteSource& stream, LzmaContainer container,
                                            XzBlocks blocks) {
    switch (container) {
    case LzmaContainer::xz:
        return xz_memory(stream, blocks);
    case LzmaContainer::lzma_alone:
        return lzma_alone_memory(stream);
    case LzmaContainer::lzip:
        return lzip_memory(stream);
    }
    return std::nullopt;
}

} // namespace sondrix
