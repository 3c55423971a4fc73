// Helpers of the report and dump tests: a fixture session parsed through the
// parser factory with option texts, and the files left beside it.
#pragma once

#include <dirent.h>

#include <fstream>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GestInfoWIP.h"
#include "Parser.h"
#include "ParserQeL_2Gv4.h"
#include "session_writer.h"
#include "tagged_support.h"

namespace report {

// n blanks.
inline std::string B(size_t n) {
    return std::string(n, ' ');
}

// " 0x" and ten zero-filled hexadecimal digits, as error offsets are shown.
inline std::string Hex10(uint64_t v) {
    std::ostringstream s;
    s << std::hex << std::setfill('0') << std::setw(10) << v;
    return s.str();
}

inline bool Exists(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return f.good();
}

inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline std::string AsText(const fixture::Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Names in a folder, without "." and "..".
inline std::set<std::string> List(const std::string& dir) {
    std::set<std::string> r;
    DIR* d = opendir(dir.c_str());
    if (!d) return r;
    while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") r.insert(n);
    }
    closedir(d);
    return r;
}

// A session written as run.jvq in a fresh folder, parsed once by the parser
// the factory builds from the options.
struct Run {
    std::unique_ptr<ScratchDir> dir;
    std::string path;
    std::unique_ptr<IVqParser> parser;
    int result = -1;

    std::string file(const std::string& name) const { return dir->file(name); }
    CParserQeL_2Gv4* tagged() const { return dynamic_cast<CParserQeL_2Gv4*>(parser.get()); }
};

// prepare runs after the session is written and before the parse.
template <typename F>
Run ParseWith(const fixture::Session& s, const std::vector<std::string>* options, F prepare,
              IGestInfoWIP& sink = IGestInfoWIP::GetReferenceOfDummyGWIP()) {
    Run r;
    r.dir.reset(new ScratchDir());
    r.path = r.dir->file("run.jvq");
    if (!s.Save(r.path)) throw std::runtime_error("cannot write the fixture");
    prepare(r);
    r.parser.reset(IVqParser::CreateParser(sink, r.path, kVqFormatoJvq, options, false));
    if (!r.parser) throw std::runtime_error("no parser");
    r.result = r.parser->ParsaFile();
    return r;
}

inline Run ParseWith(const fixture::Session& s, const std::vector<std::string>& options) {
    return ParseWith(s, &options, [](Run&) {});
}

// A sink that refuses every step report: the scan stops at the first record.
class RefusingSink : public IGestInfoWIP {
  public:
    bool AddDestDi(IGestInfoWIP&) override { return false; }
    unsigned int InizioLivello(bool&, unsigned int, unsigned int) override { return 0; }
    unsigned int InizioLivello(bool&, std::vector<unsigned int> const&) override { return 0; }
    void FineLivello(unsigned int, bool) override {}
    bool EseguitoStepLivello(unsigned int, unsigned int) override { return false; }
    void FormattedMsg(char const*, ...) override {}
    void FormattedWarning(int, char const*, ...) override {}
    void FormattedLog(int, char const*, ...) override {}
    bool SetPeso(unsigned int, unsigned int, unsigned int) override { return true; }
    s32 GetWorkingState() const override { return 1; }
    std::string const& GetNomeGest() const override { return m_nome; }

  private:
    std::string m_nome;
};

}  // namespace report
