/*
 * Gives the tests a log recorder, a one-call write-and-parse of a session, a generator of GPS tags
 * and a lap lookup. The recorder hooks a plain function into the logger, so its lines sit in a
 * file-level vector shared by every LogCapture, and only one should live at a time.
 */
#include "tagged_support.h"

#include <stdexcept>

#include "GestInfoWIP.h"
#include "log.h"

namespace {

std::vector<std::pair<int, std::string>> g_lines;

void Hook(int priority, const char* text) {
    // A null text is kept as an empty line, since a std::string cannot be built from null.
    g_lines.emplace_back(priority, text ? text : "");
}

}  // namespace

LogCapture::LogCapture() {
    g_lines.clear();
    qel::SetLogHook(Hook);
}

LogCapture::~LogCapture() {
    qel::SetLogHook(nullptr);
    g_lines.clear();
}

const std::vector<std::pair<int, std::string>>& LogCapture::lines() const {
    return g_lines;
}

int LogCapture::Count(const std::string& text) const {
    int n = 0;
    for (const auto& l : g_lines)
        if (l.second == text) ++n;
    return n;
}

Parsed Parse(const fixture::Session& s, const SAbilitazioneStatistiche& stat) {
    Parsed r;
    r.dir.reset(new ScratchDir());
    const std::string path = r.dir->file("run.jvq");
    if (!s.Save(path)) throw std::runtime_error("cannot write the fixture");
    r.parser.reset(new CParserQeL_2Gv4(IGestInfoWIP::GetReferenceOfDummyGWIP(), path, stat, nullptr));
    r.result = r.parser->ParsaFile();
    return r;
}

void GpsRun(fixture::Session& s, uint32_t firstMs, uint32_t lastMs, uint32_t stepMs,
            const std::string& name) {
    // stepMs must be above zero or the loop never ends; 1000 to 9000 by 100 gives 81 tags.
    for (uint32_t t = firstMs; t <= lastMs; t += stepMs)
        s.Gps(fixture::GpsFix::At(t, 45.0 + t * 1e-7, 9.0, 100.0, 10.0, 0.0, 0.0), name);
}

const SVqLap* FindLap(CParser& p, int session, int lap) {
    auto& sessions = p.GetSessioniAndGiri();
    auto s = sessions.find(session);
    // A session stored with a null pointer counts as absent.
    if (s == sessions.end() || !s->second) return nullptr;
    auto l = s->second->giri.find(lap);
    return l == s->second->giri.end() ? nullptr : l->second;
}
