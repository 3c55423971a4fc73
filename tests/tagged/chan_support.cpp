/*
 * Gives the channel tests two ways to look at a session written to a scratch folder. Opened reads
 * it back through the C interface and closes the handle when it goes out of scope. Spy is the
 * parser itself with test hooks run after its own handling of tags and records. SpyRun saves and
 * parses within its constructor, so a test sees the tables during the scan only through the onTag
 * hook it passes in; Channel and Read then take samples from the finished parser.
 */
#include "chan_support.h"

#include <cmath>
#include <stdexcept>

#include "GestInfoWIP.h"
#include "ParsedChannel.h"
#include "Telvano.h"

namespace chan {

fixture::ChannelDef Def(uint16_t number, const std::string& name, int32_t format, uint32_t size, uint32_t fid,
                        uint32_t intervalUs) {
    fixture::ChannelDef d;
    d.number = number;
    d.name = name;
    d.format = format;
    d.rawFormat = format;
    d.sampleSize = size;
    d.fid = fid;
    d.intervalUs = intervalUs;
    return d;
}

Opened::Opened(const fixture::Session& s, const std::string& name) : m_h(0) {
    const std::string path = m_dir.file(name);
    // The length check keeps name.size() - 4 from wrapping on short names.
    const bool jvz = name.size() > 4 && name.compare(name.size() - 4, 4, ".jvz") == 0;
    // When this throws, the destructor of Opened does not run, but m_dir is already built and is
    // still destroyed.
    if (!(jvz ? s.SaveCompressed(path) : s.Save(path))) throw std::runtime_error("cannot write the fixture");
    m_h = open_file(path.c_str());
}

Opened::~Opened() {
    if (m_h > 0) close_file_i(m_h);
}

std::vector<std::string> Opened::Names() const {
    std::vector<std::string> out;
    const int n = get_channels_count(m_h);
    for (int i = 0; i < n; ++i) {
        const char* s = get_channel_name(m_h, i);
        // A null name still takes its place, so that positions in the list stay equal to channel
        // indexes, which Index relies on.
        out.push_back(s ? s : "<null>");
    }
    return out;
}

int Opened::Index(const std::string& name) const {
    const std::vector<std::string> n = Names();
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Opened::Units(const std::string& name) const {
    const char* u = get_channel_units(m_h, Index(name));
    return u ? u : "<null>";
}

Samples Opened::Of(const std::string& name) const {
    const int i = Index(name);
    if (i < 0) throw std::runtime_error("no channel " + name);
    const int n = get_channel_samples_count(m_h, i);
    // The buffers hold at least one element, and a negative count never reaches the vector's
    // constructor, where it would turn into a huge size.
    std::vector<double> t(n > 0 ? n : 1), v(n > 0 ? n : 1);
    Samples out;
    if (n <= 0) return out;
    if (get_channel_samples(m_h, i, t.data(), v.data(), n) != n) throw std::runtime_error("copy failed");
    // Times arrive in seconds as doubles. Rounding, not truncating, keeps a time that lies just
    // below a whole microsecond from losing one.
    for (int k = 0; k < n; ++k) out.emplace_back(std::llround(t[k] * 1e6), v[k]);
    return out;
}

Spy::Spy(const std::string& path, const std::vector<SVqCanaleDaConsiderare*>* keep,
         const SAbilitazioneStatistiche& stat)
    : CParserQeL_2Gv4(IGestInfoWIP::GetReferenceOfDummyGWIP(), path, stat, keep) {}

bool Spy::FoundTag(const STag& tag) {
    // The parser handles the tag first, so the hook sees its effects. The hook cannot change the
    // result that is returned.
    const bool r = CParserQeL_2Gv4::FoundTag(tag);
    if (tag.name == watched && onTag) onTag(*this);
    return r;
}

u32 Spy::MatchesWithNonTag(const u8* buffer, u32 size, u32 pos) {
    const u32 r = CParserQeL_2Gv4::MatchesWithNonTag(buffer, size, pos);
    if (onRecords) onRecords(*this);
    return r;
}

const SCan* Spy::CanDi(u16 kind, u16 index) const {
    const auto it = m_mappaCan.find(SCan::Chiave(kind, index));
    return it == m_mappaCan.end() ? nullptr : it->second;
}

void Watch(fixture::Session& s) {
    s.Tag("EVT", {0, 0, 0, 0});
}

SpyRun::SpyRun(const fixture::Session& s, std::function<void(Spy&)> onTag,
               const std::vector<SVqCanaleDaConsiderare*>* keep) {
    const std::string path = dir.file("run.jvq");
    if (!s.Save(path)) throw std::runtime_error("cannot write the fixture");
    // The parser is declared after dir in SpyRun, so it is destroyed before the folder.
    parser.reset(new Spy(path, keep));
    // Must be set before ParsaFile, which runs the whole scan before it returns.
    parser->onTag = std::move(onTag);
    result = parser->ParsaFile();
}

CParsedChannel* Channel(CParser& p, const std::string& name) {
    // The first channel with the name decides: if it is not a CParsedChannel, the cast gives null
    // and the search ends.
    for (IVqChannel* c : p.GetCanali())
        if (c && c->GetName() == name) return dynamic_cast<CParsedChannel*>(c);
    return nullptr;
}

Samples Read(CParsedChannel* c) {
    Samples out;
    if (!c) return out;
    std::vector<SVqValoreBase<float>> v(c->GetNumValori());
    if (!v.empty()) c->GetValori(v.data(), v.size());
    for (const auto& r : v) {
        // emplace_back takes its arguments by reference, and a reference cannot bind to a packed
        // field.
        const long long t = static_cast<long long>(r.tempo);  // packed fields: copied
        const double val = r.valore;
        out.emplace_back(t, val);
    }
    return out;
}

}  // namespace chan
