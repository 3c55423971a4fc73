/*
 * Keeps the chosen unit and decimals of channels, plus auto-calibration values, in an XML tree
 * held in memory and backed by units.xml. EnsureMinimal fixes the path, loads or creates the tree
 * and adds a few default entries; it runs from the constructor and from Reset. Reads and writes
 * split a function identifier into quantity and object numbers, bind them with the channel name
 * into an XPath query and work on the node found. Edits raise m_changed when something differs,
 * and they reach the disk through Store or the destructor, provided m_writable still holds.
 */
#include "UnitProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/xpathInternals.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

#include "app-folders.h"
#include "filesystem.h"
#include "funzioni.h"
#include "i-unit-converter.h"
#include "i-xml-serializer.h"
#include "log.h"
#include "pathfile.h"
#include "strconv-num.h"
#include "strconv.h"
#include "sw_arch.h"
#include "user-units-of-measure-manager.h"

namespace {

const char kFileName[] = "units.xml";
const char kRoot[] = "UserUnitsOfMeasure";
// An empty channel name is stored under this name, so a channel literally called "Default" shares
// the entry of the object's default.
const char kDefault[] = "Default";

// Parse options: no network, no entity loading, no libxml2 error output (the
// profile logs its own line), blank nodes dropped so that saving can indent.
const int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}
const char* C(const xmlChar* s) {
    return reinterpret_cast<const char*>(s);
}

std::string Number(u32 v) {
    return IStrConv::convert_stringa_to_utf8(IStrConvNum::convert_U32toA(v));
}

// The low 7 bits hold the quantity and the next 8 bits the object. For example 526 = 4 x 128 + 14,
// so Quantity gives 14 and Object gives 4.
u32 Quantity(_t_qel_funpos fid) {
    return static_cast<u32>(fid) & 0x7Fu;
}
u32 Object(_t_qel_funpos fid) {
    return (static_cast<u32>(fid) >> 7) & 0xFFu;
}
// The identifier of a quantity's own default entry.
_t_qel_funpos QuantityFid(GRANDEZZA_FISICA_FUNZQEL q) {
    return _t_qel_funpos(static_cast<u32>(q) & 0x7Fu);
}

// Text of an xmlChar* that libxml2 allocated; frees it.
bool TakeText(xmlChar* text, std::string& out) {
    if (text == nullptr) return false;
    out.assign(C(text));
    xmlFree(text);
    return true;
}

// A null text differs from every string, the empty one included. SetAttribute relies on this to
// tell a missing attribute from an empty one.
bool SameText(const xmlChar* a, const std::string& b) {
    return a != nullptr && b == C(a);
}

// SameText of a text that libxml2 allocated; frees it.
bool TakeSameText(xmlChar* a, const std::string& b) {
    const bool same = SameText(a, b);
    if (a != nullptr) xmlFree(a);
    return same;
}

// The contents of the nodes that have one.
void NodeTexts(const std::vector<xmlNodePtr>& nodes, std::vector<std::string>& texts) {
    for (xmlNodePtr node : nodes) {
        std::string text;
        if (TakeText(xmlNodeGetContent(node), text)) texts.push_back(text);
    }
}

// Values enter the paths as XPath variables ($q, $o, $n) instead of being spliced into the text,
// so a channel name holding quotes or brackets cannot break the expression. The variables are
// bound as strings, so the numbers are compared as text.
const char kPathQuantity[] = "/UserUnitsOfMeasure/PhysicalQuantity[attribute::Val=$q]";
const char kPathObject[] =
    "/UserUnitsOfMeasure/PhysicalQuantity[attribute::Val=$q]/MeasuredObject[attribute::Val=$o]";
// Object 0 stands for the quantity as a whole, and its Default channel is the last stored entry
// that a lookup falls back to.
const char kPathQuantityDefault[] =
    "/UserUnitsOfMeasure/PhysicalQuantity[attribute::Val=$q]/MeasuredObject[attribute::Val=\"0\"]"
    "/Channel[attribute::Name=\"Default\"]";
const char kPathChannel[] =
    "/UserUnitsOfMeasure/PhysicalQuantity[attribute::Val=$q]/MeasuredObject[attribute::Val=$o]"
    "/Channel[attribute::Name=$n]";
// Calibration entries sit in one flat list beside the quantities; each Channel there carries its
// quantity, object and name as attributes instead of inheriting them from parent elements.
const char kPathAutoCalibration[] = "/UserUnitsOfMeasure/AutoCalibration";
const char kPathAutoCalibrationEntry[] =
    "/UserUnitsOfMeasure/AutoCalibration/Channel[attribute::PhysicalQuantity=$q]"
    "[attribute::MeasuredObject=$o][attribute::Name=$n]";
const char kPathQuantityValues[] = "/UserUnitsOfMeasure/PhysicalQuantity/attribute::Val";
const char kPathObjectValues[] =
    "/UserUnitsOfMeasure/PhysicalQuantity[attribute::Val=$q]/MeasuredObject/attribute::Val";

// True when the text is UTF-8 made only of characters an XML document can
// hold: anything else would make the stored profile unreadable.
bool IsXmlText(const std::string& text) {
    // libxml2 counts the remaining bytes in an int, so a longer text is refused before the
    // narrowing cast below.
    if (text.size() > static_cast<size_t>(INT_MAX)) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        int len = left;
        // len goes in as the bytes left and comes back as the bytes used by this character. A
        // truncated or invalid sequence gives a negative result, and an embedded NUL is refused
        // because XML does not allow character 0. An empty text skips the loop and passes.
        const int c = xmlGetUTF8Char(p, &len);
        if (c < 0 || len <= 0 || !xmlIsCharQ(c)) return false;
        p += len;
        left -= len;
    }
    return true;
}

bool StorableTexts(const std::string& name, const std::string& unit) {
    if (IsXmlText(name) && IsXmlText(unit)) return true;
    qel::LogText(LOG_WARNING,
                 "WARN:  unit profile: a channel name or unit that XML cannot hold is not stored");
    return false;
}

std::string ErrnoText(int e) {
    return std::strerror(e);
}

std::string CurrentFolder() {
    std::string folder;
    std::vector<char> buf(4096);
    // Six attempts with a doubling buffer, from 4096 up to 131072 bytes. ERANGE is the error that
    // means the buffer was too small; another error ends the search, and an empty string reports
    // failure.
    for (int i = 0; i < 6; ++i) {
        if (getcwd(buf.data(), buf.size()) != nullptr) return std::string(buf.data());
        if (errno != ERANGE) break;
        buf.resize(buf.size() * 2);
    }
    return folder;
}

// Larger than any real profile: such a file is not read.
constexpr u64 kMaxProfileSize = 16u << 20;

// Reads a whole file: 1 read, 0 missing, -1 present but unreadable (also
// anything but a regular file, and a file above kMaxProfileSize).
int ReadWholeFile(const std::string& path, std::string& data, int& err) {
    data.clear();
    err = 0;
    const int fd = IFileSystem::ApriFileDaLeggere(path, kMaxProfileSize);
    if (fd < 0) {
        err = errno;
        return IFileSystem::ErroreFileMancante(err) ? 0 : -1;
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            // Checked again while reading, because the file can grow after it was opened. The
            // limit also keeps the size within the int that LoadFile passes to libxml2.
            if (data.size() + static_cast<size_t>(n) > kMaxProfileSize) {
                err = EFBIG;
                close(fd);
                return -1;
            }
            data.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        err = errno;
        close(fd);
        return -1;
    }
    close(fd);
    return 1;
}

// write may accept only part of the data, so the loop advances by what was taken. An interrupted
// call is repeated, and a result of zero ends the loop as a failure instead of spinning.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace {
// Kept apart from the singleton so that Creato can answer without constructing the profile, which
// would read and possibly write the file.
std::atomic<bool> g_profiloCreato(false);
}  // namespace

IUnitProfile& IUnitProfile::GetReference() {
    // Built on the first call; the language makes concurrent first callers wait for the
    // constructor. The flag is raised only after construction has finished.
    static CUnitProfile profile;
    g_profiloCreato = true;
    return profile;
}

bool IUnitProfile::Creato() {
    return g_profiloCreato;
}

CUnitProfile::CUnitProfile() {
    // The catalogue must be in place before EnsureMinimal, which asks it for the base unit and
    // decimals of the default entries it adds. Without it the profile still works, with empty
    // units and 0 decimals as the last fallback.
    m_funzioni = IFunzioni::CreateMe();
    if (m_funzioni == nullptr)
        qel::LogText(LOG_ERR, "ERROR: unit profile: the channel function catalogue is missing");
    IUnitConverter::InitializeTables();
    EnsureMinimal();
}

CUnitProfile::~CUnitProfile() {
    // Only the process that made the profile writes it back: a forked child
    // that exits leaves the file to its parent.
    if (m_changed && m_writable && getpid() == m_creatore) Store();
    FreeDocument();
    Deleter::Pointer(m_funzioni);
}

// The XPath context refers to the document, so it goes first. Both pointers are cleared, which
// makes a second call harmless and lets EnsureXPathContext build a new context for the next
// document. Node pointers obtained earlier become invalid here.
void CUnitProfile::FreeDocument() {
    if (m_xpath != nullptr) xmlXPathFreeContext(m_xpath);
    m_xpath = nullptr;
    if (m_doc != nullptr) xmlFreeDoc(m_doc);
    m_doc = nullptr;
}

// Drops unsaved edits and loads the file again from the same fixed path. m_changed is cleared
// before EnsureMinimal because adding missing defaults may set it again. A profile that has lost
// m_writable stays in memory only.
void CUnitProfile::Reset() {
    FreeDocument();
    m_changed = false;
    EnsureMinimal();
}

void CUnitProfile::Store() {
    if (m_doc == nullptr) return;
    if (!m_writable) {
        qel::LogFormat(LOG_NOTICE, "NOTE:  unit profile %s was not read; changes are not written",
                       m_path.c_str());
        return;
    }
    // After a failed save m_changed stays set, so the destructor tries once more.
    if (SaveDocument(true)) m_changed = false;
}

// ---------------------------------------------------------------------------
// Loading and saving
// ---------------------------------------------------------------------------

namespace {

// Keeps libxml2's own messages (encoding and I/O errors raised without a parser
// context) off the host's standard error while the profile is read or written.
// The handlers in force are put back on leaving: the host may use libxml2 too.
void IgnoraErrore(void*, const char*, ...) {}
void IgnoraErroreStrutturato(void*, xmlErrorPtr) {}

// Scope guard: the current handlers and their contexts are captured in the initialisers, before
// the body replaces them, and the destructor restores each handler together with its own context.
// Keep the scope tight around the libxml2 call.
class CErroriXmlSilenziati {
  public:
    CErroriXmlSilenziati()
        : m_generico(xmlGenericError),
          m_genericoCtx(xmlGenericErrorContext),
          m_strutturato(xmlStructuredError),
          m_strutturatoCtx(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(nullptr, IgnoraErrore);
        xmlSetStructuredErrorFunc(nullptr, IgnoraErroreStrutturato);
    }
    ~CErroriXmlSilenziati() {
        xmlSetGenericErrorFunc(m_genericoCtx, m_generico);
        xmlSetStructuredErrorFunc(m_strutturatoCtx, m_strutturato);
    }
    CErroriXmlSilenziati(const CErroriXmlSilenziati&) = delete;
    CErroriXmlSilenziati& operator=(const CErroriXmlSilenziati&) = delete;

  private:
    xmlGenericErrorFunc m_generico;
    void* m_genericoCtx;
    xmlStructuredErrorFunc m_strutturato;
    void* m_strutturatoCtx;
};

}  // namespace

// On an allocation failure m_doc stays null or has no root. Later edits tolerate this, since Root
// then returns null and AppendElement and SetAttribute ignore a null node.
void CUnitProfile::CreateEmptyDocument() {
    m_doc = xmlNewDoc(X("1.0"));
    if (m_doc == nullptr) return;
    xmlNodePtr root = xmlNewDocNode(m_doc, nullptr, X(kRoot), nullptr);
    if (root != nullptr) xmlDocSetRootElement(m_doc, root);
}

// Returns 1 when loaded, 0 when the file is missing, -1 when it cannot be read and -2 when it is
// not well-formed XML or has another root element. Only the first case sets m_doc; EnsureMinimal
// decides from the others whether the file may be replaced.
int CUnitProfile::LoadFile() {
    std::string data;
    int err = 0;
    const int read = ReadWholeFile(m_path, data, err);
    if (read == 0) return 0;
    if (read < 0) {
        qel::LogFormat(LOG_WARNING, "WARN:  unit profile %s cannot be read (%s); it is kept in memory only",
                       m_path.c_str(), ErrnoText(err).c_str());
        return -1;
    }
    xmlDocPtr doc = nullptr;
    {
        CErroriXmlSilenziati silenzio;
        doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), nullptr, nullptr, kParseOptions);
    }
    if (doc != nullptr) {
        xmlNodePtr root = xmlDocGetRootElement(doc);
        if (root != nullptr && xmlStrcmp(root->name, X(kRoot)) == 0) {
            m_doc = doc;
            return 1;
        }
        xmlFreeDoc(doc);
    }
    return -2;
}

// Tries m_path with _err, then _err1, _err2 and so on, and returns true once the bad file sits
// under the new name and the profile's own name is free.
bool CUnitProfile::MoveMalformedAside() {
    for (unsigned i = 0; i < 100000; ++i) {
        std::string backup = m_path + "_err";
        if (i > 0) backup += IStrConvNum::convert_U32toA(i);
        // link fails with EEXIST when the name is taken, whereas rename would silently replace an
        // earlier backup. For a moment the file has both names, so its contents are reachable
        // throughout.
        if (link(m_path.c_str(), backup.c_str()) != 0) {
            if (errno == EEXIST) continue;
            qel::LogFormat(LOG_ERR, "ERROR: unit profile %s is not valid and cannot be moved aside (%s)",
                           m_path.c_str(), ErrnoText(errno).c_str());
            return false;
        }
        if (unlink(m_path.c_str()) != 0) {
            // errno is saved first because removing the backup link can change it. Taking that
            // link away again restores the starting state.
            const int e = errno;
            unlink(backup.c_str());
            qel::LogFormat(LOG_ERR, "ERROR: unit profile %s is not valid and cannot be moved aside (%s)",
                           m_path.c_str(), ErrnoText(e).c_str());
            return false;
        }
        qel::LogFormat(LOG_WARNING, "WARN:  unit profile %s is not valid; moved to %s", m_path.c_str(),
                       backup.c_str());
        return true;
    }
    qel::LogFormat(LOG_ERR, "ERROR: unit profile %s is not valid and no backup name is free", m_path.c_str());
    return false;
}

// Returns true only when the complete document has replaced the profile. It leaves m_changed
// alone; that is up to the caller.
bool CUnitProfile::SaveDocument(bool indent) {
    if (m_doc == nullptr || !m_writable) return false;

    xmlChar* mem = nullptr;
    int size = 0;
    {
        CErroriXmlSilenziati silenzio;
        // With no encoding given, libxml2 falls back on the document's own. Indenting works
        // because the parser dropped blank nodes on loading.
        xmlDocDumpFormatMemoryEnc(m_doc, &mem, &size, indent ? "UTF-8" : nullptr, indent ? 1 : 0);
    }
    if (mem == nullptr || size <= 0) {
        if (mem != nullptr) xmlFree(mem);
        qel::LogFormat(LOG_ERR, "ERROR: unit profile %s could not be serialised", m_path.c_str());
        return false;
    }

    // A new file beside the profile, renamed over it once complete: a failed
    // write leaves the old file whole, and a link at the name is replaced.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st;
    // lstat looks at the name itself, so a symbolic link there does not pass on the mode of its
    // target. Only an existing regular file hands its permissions to the replacement.
    if (lstat(m_path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
        keepMode = true;
    }
    std::string tmp;
    int fd = -1;
    // O_EXCL guarantees a newly created file. A leftover with the same process number and counter
    // gives EEXIST and moves on to the next counter, for example from .tmp1234_0 to .tmp1234_1;
    // other errors stop the search at once.
    for (unsigned i = 0; i < 100 && fd < 0; ++i) {
        tmp = m_path + ".tmp" + IStrConvNum::convert_U32toA(static_cast<u32>(getpid())) + "_" +
              IStrConvNum::convert_U32toA(i);
        fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int e = errno;
        xmlFree(mem);
        qel::LogFormat(LOG_ERR, "ERROR: unit profile %s cannot be written (%s)", m_path.c_str(),
                       ErrnoText(e).c_str());
        return false;
    }

    bool ok = WriteAll(fd, C(mem), static_cast<size_t>(size));
    // The error is noted before xmlFree and the later calls can overwrite errno.
    int e = ok ? 0 : errno;
    xmlFree(mem);
    if (ok && keepMode) (void)fchmod(fd, mode);  // on failure the new file keeps the default mode
    // The data must be on the disk before the rename, or a crash could leave the profile's name on
    // an incomplete file. close is checked as well, because some file systems report a write error
    // only there.
    if (ok && fsync(fd) != 0) {
        ok = false;
        e = errno;
    }
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    // The temporary file lies in the same folder, hence on the same file system, so rename swaps
    // it in as one step and readers see either the old profile or the new one.
    if (ok && rename(tmp.c_str(), m_path.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        qel::LogFormat(LOG_ERR, "ERROR: unit profile %s cannot be written (%s)", m_path.c_str(),
                       ErrnoText(e).c_str());
    }
    return ok;
}

// Runs at construction and after Reset, with m_doc empty. It can lower m_writable but does not
// raise it, so once the file has been judged unusable the profile remains in memory only.
void CUnitProfile::EnsureMinimal() {
    const std::string folder = IAppFolders::GetReference().GetFullPathUserProfiles();
    const bool relative = folder.empty() || folder[0] != '/';

    // The path is fixed at first use: a later change of the working folder
    // never moves the profile.
    if (!m_pathFixed) {
        m_pathFixed = true;
        if (relative) {
            m_baseFolder = CurrentFolder();
            if (m_baseFolder.empty()) {
                m_writable = false;
                qel::LogText(
                    LOG_WARNING,
                    "WARN:  unit profile: the working folder is unknown; the profile is kept in memory only");
            }
            // The file name is appended directly, so the folder text has to end in a slash. With
            // working folder /work and folder user/ the path becomes /work/user/units.xml.
            m_path = m_baseFolder + "/" + folder + kFileName;
        } else {
            m_path = folder + kFileName;
        }
    }

    // Folders are created from the relative text, while the working folder is
    // the one the path was fixed in.
    if (!relative || (!m_baseFolder.empty() && CurrentFolder() == m_baseFolder)) {
        if (!IFileSystem::FolderEsiste(folder)) IFileSystem::BuildFullPathE(folder, true);
    }
    // Without its folder (no user/ folder) the profile lives in memory only:
    // nothing to write, and nothing to complain about.
    if (m_writable && !IFileSystem::FolderEsiste(IPathFile::GetPath(m_path, false))) {
        m_writable = false;
        qel::LogFormat(LOG_INFO, "INFO:  unit profile %s has no folder; defaults are kept in memory",
                       m_path.c_str());
    }

    // With a relative folder and no known working folder, m_path does not name the real place.
    // Loading is skipped and treated like an unreadable file.
    const bool pathKnown = !relative || !m_baseFolder.empty();
    const int loaded = pathKnown ? LoadFile() : -1;
    // A missing file (0) leaves writing enabled so that it can be created. An unreadable one, or a
    // malformed one that could not be moved away, disables writing so that its contents are not
    // overwritten.
    if (loaded == -1) m_writable = false;
    if (loaded == -2 && m_writable && !MoveMalformedAside()) m_writable = false;

    if (loaded != 1) {
        CreateEmptyDocument();
        // Writes the bare root at once; the defaults added below are only marked as changes and
        // are saved later.
        if (m_writable) SaveDocument(false);
    }

    // Split into quantity and object, these are 16/0, 17/0, 14/0, 14/4 and 14/23. The order
    // matters: 14 comes before 526 and 2958, so when those two have no entry they take over the
    // unit stored for quantity 14 instead of the catalogue's.
    const u32 own[] = {16, 17, 14, 526, 2958};
    for (u32 fid : own) {
        std::string unit;
        unsigned char decimals = 0;
        // A false result means no entry of its own, yet unit and decimals have been filled from
        // the fallbacks, so writing them back stores exactly what the lookup gave. Existing
        // entries are left as they are.
        if (!ReadFIDUnitAndDecimals(_t_qel_funpos(fid), unit, decimals))
            WriteFIDUnitAndDecimals(_t_qel_funpos(fid), unit, decimals);
    }
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------

bool CUnitProfile::EnsureXPathContext() {
    if (m_doc == nullptr) return false;
    // Created on first use and kept for later queries; it belongs to the current m_doc and must
    // not outlive it.
    if (m_xpath == nullptr) m_xpath = xmlXPathNewContext(m_doc);
    return m_xpath != nullptr;
}

// Binds the variables, evaluates the path and collects the matches. A failed binding or evaluation
// gives an empty list, the same as no match. The nodes belong to the document, so the caller must
// not free them.
void CUnitProfile::GetMultipleNodes(const XPathQuery& query, std::vector<xmlNodePtr>& nodes) {
    nodes.clear();
    if (!EnsureXPathContext()) return;
    bool bound = true;
    for (const auto& var : query.variables) {
        xmlXPathObjectPtr value = xmlXPathNewString(X(var.second.c_str()));
        // A successful registration hands the value over to the context; only after a failure does
        // it still have to be freed here.
        if (value == nullptr || xmlXPathRegisterVariable(m_xpath, X(var.first.c_str()), value) != 0) {
            if (value != nullptr) xmlXPathFreeObject(value);
            bound = false;
            break;
        }
    }
    if (bound) {
        xmlXPathObjectPtr result = xmlXPathEvalExpression(X(query.path.c_str()), m_xpath);
        if (result != nullptr) {
            if (result->type == XPATH_NODESET && result->nodesetval != nullptr) {
                for (int i = 0; i < result->nodesetval->nodeNr; ++i)
                    nodes.push_back(result->nodesetval->nodeTab[i]);
            }
            // Frees the result and its node table, not the nodes themselves, so the pointers
            // already copied remain usable.
            xmlXPathFreeObject(result);
        }
    }
    // Also runs after a failed binding, so that variables of this query cannot leak into the next
    // one on the shared context.
    xmlXPathRegisteredVariablesCleanup(m_xpath);
}

xmlNodePtr CUnitProfile::GetSingleNode(const XPathQuery& query) {
    std::vector<xmlNodePtr> nodes;
    GetMultipleNodes(query, nodes);
    return nodes.empty() ? nullptr : nodes.front();
}

xmlNodePtr CUnitProfile::GetSingleNode(const std::string& path) {
    return GetSingleNode(XPathQuery{path, {}});
}

void CUnitProfile::GetMultipleNodes(const std::string& path, std::vector<xmlNodePtr>& nodes) {
    GetMultipleNodes(XPathQuery{path, {}}, nodes);
}

// Prepares the three places a lookup tries, from general to specific. Fid 526 with name "front"
// gives Default under 14/0, Default under 14/4 and "front" under 14/4. With an empty name the
// channel path equals the object default, and for object 0 that equals the quantity default.
void CUnitProfile::BuildXPathsForUnitLookup(_t_qel_funpos fid, const std::string& name,
                                            XPathQuery& quantityDefault, XPathQuery& objectDefault,
                                            XPathQuery& channel) const {
    const std::string q = Number(Quantity(fid));
    const u32 o = Object(fid);
    quantityDefault = XPathQuery{kPathQuantityDefault, {{"q", q}}};
    if (o != 0)
        objectDefault = XPathQuery{kPathChannel, {{"q", q}, {"o", Number(o)}, {"n", kDefault}}};
    else
        objectDefault = quantityDefault;
    if (!name.empty())
        channel = XPathQuery{kPathChannel, {{"q", q}, {"o", Number(o)}, {"n", name}}};
    else
        channel = objectDefault;
}

// Unlike the lookup paths these contain no fallback: each names exactly one level, so a write
// creates or changes the entry asked for and leaves a more general default alone.
void CUnitProfile::BuildXPathsForUnitInsertion(_t_qel_funpos fid, const std::string& name,
                                               XPathQuery& quantity, XPathQuery& object,
                                               XPathQuery& channel) const {
    const std::string q = Number(Quantity(fid));
    const std::string o = Number(Object(fid));
    quantity = XPathQuery{kPathQuantity, {{"q", q}}};
    object = XPathQuery{kPathObject, {{"q", q}, {"o", o}}};
    channel =
        XPathQuery{kPathChannel, {{"q", q}, {"o", o}, {"n", name.empty() ? std::string(kDefault) : name}}};
}

void CUnitProfile::BuildXPathsForAutoCalibrationNode(_t_qel_funpos fid, const std::string& name,
                                                     XPathQuery& list, XPathQuery& entry) const {
    list = XPathQuery{kPathAutoCalibration, {}};
    entry = XPathQuery{kPathAutoCalibrationEntry,
                       {{"q", Number(Quantity(fid))}, {"o", Number(Object(fid))}, {"n", name}}};
}

void CUnitProfile::GetAvailablePhysicalQuantities(std::vector<std::string>& quantities) {
    quantities.clear();
    std::vector<xmlNodePtr> nodes;
    // The matches are attribute nodes, whose content is the attribute's value. Values come back as
    // stored, without range checks or removal of duplicates.
    GetMultipleNodes(XPathQuery{kPathQuantityValues, {}}, nodes);
    NodeTexts(nodes, quantities);
}

void CUnitProfile::GetAvailableMeasuredObjects(const std::string& quantity,
                                               std::vector<std::string>& objects) {
    objects.clear();
    std::vector<xmlNodePtr> nodes;
    GetMultipleNodes(XPathQuery{kPathObjectValues, {{"q", quantity}}}, nodes);
    NodeTexts(nodes, objects);
}

bool CUnitProfile::GetSingleNodeValue(const std::string& path, std::string& value) {
    xmlNodePtr node = GetSingleNode(path);
    return node != nullptr && TakeText(xmlNodeGetContent(node), value);
}

bool CUnitProfile::GetSingleNodePropertyValue(const std::string& path, const std::string& property,
                                              std::string& value) {
    xmlNodePtr node = GetSingleNode(path);
    return node != nullptr && TakeText(xmlGetProp(node, X(property.c_str())), value);
}

// True means that the node exists, not that its text changed; SetText leaves m_changed alone when
// the text is already the same.
bool CUnitProfile::SetSingleNodeValue(const std::string& path, const std::string& value) {
    xmlNodePtr node = GetSingleNode(path);
    if (node == nullptr) return false;
    SetText(node, value);
    return true;
}

bool CUnitProfile::SetSingleNodePropertyValue(const std::string& path, const std::string& property,
                                              const std::string& value) {
    xmlNodePtr node = GetSingleNode(path);
    // Only an attribute that is already present is changed here, whereas SetAttribute would add a
    // missing one.
    if (node == nullptr || xmlHasProp(node, X(property.c_str())) == nullptr) return false;
    SetAttribute(node, property.c_str(), value);
    return true;
}

// ---------------------------------------------------------------------------
// Editing
// ---------------------------------------------------------------------------

xmlNodePtr CUnitProfile::Root() const {
    return m_doc != nullptr ? xmlDocGetRootElement(m_doc) : nullptr;
}

xmlNodePtr CUnitProfile::AppendElement(xmlNodePtr parent, const char* name) {
    // Accepting a null parent lets FindOrAppendChannel go down level by level without checking
    // each step; a failure simply travels on as null.
    if (parent == nullptr) return nullptr;
    xmlNodePtr node = xmlNewChild(parent, nullptr, X(name), nullptr);
    if (node != nullptr) m_changed = true;
    return node;
}

void CUnitProfile::SetAttribute(xmlNodePtr node, const char* name, const std::string& value) {
    if (node == nullptr) return;
    // An equal value is not written, so storing the same settings again does not cause a save. A
    // missing attribute counts as different even when the new value is empty, so it is created.
    if (TakeSameText(xmlGetProp(node, X(name)), value)) return;
    if (xmlSetProp(node, X(name), X(value.c_str())) != nullptr) m_changed = true;
}

void CUnitProfile::SetText(xmlNodePtr node, const std::string& value) {
    if (node == nullptr) return;
    if (TakeSameText(xmlNodeGetContent(node), value)) return;
    // Escaped first: the value is plain text, never markup.
    xmlChar* escaped = xmlEncodeSpecialChars(m_doc, X(value.c_str()));
    if (escaped == nullptr) return;
    xmlNodeSetContent(node, escaped);
    xmlFree(escaped);
    m_changed = true;
}

// Walks down quantity, object and channel, adding whatever level is missing. Each new element gets
// its identifying attribute immediately, because the paths match on that attribute and a later
// search would otherwise miss it. The result is null when an element could not be created.
xmlNodePtr CUnitProfile::FindOrAppendChannel(_t_qel_funpos fid, const std::string& name) {
    XPathQuery quantityPath, objectPath, channelPath;
    BuildXPathsForUnitInsertion(fid, name, quantityPath, objectPath, channelPath);

    xmlNodePtr quantity = GetSingleNode(quantityPath);
    if (quantity == nullptr) {
        quantity = AppendElement(Root(), "PhysicalQuantity");
        SetAttribute(quantity, "Val", Number(Quantity(fid)));
    }
    xmlNodePtr object = GetSingleNode(objectPath);
    if (object == nullptr) {
        object = AppendElement(quantity, "MeasuredObject");
        SetAttribute(object, "Val", Number(Object(fid)));
    }
    xmlNodePtr channel = GetSingleNode(channelPath);
    if (channel == nullptr) {
        channel = AppendElement(object, "Channel");
        SetAttribute(channel, "Name", name.empty() ? std::string(kDefault) : name);
    }
    return channel;
}

// ---------------------------------------------------------------------------
// Units and decimals
// ---------------------------------------------------------------------------

std::string CUnitProfile::CatalogueBaseUnit(_t_qel_funpos fid) {
    if (m_funzioni == nullptr) return std::string();
    // The profile holds UTF-8 while the catalogue uses the program's own text form, so the unit is
    // converted on the way in.
    return IStrConv::convert_stringa_to_utf8(m_funzioni->getUnitaBase(fid));
}

// The unit is passed on as it comes; ReadChannel has already converted it from UTF-8 to the
// catalogue's text form.
unsigned char CUnitProfile::CatalogueDecimals(_t_qel_funpos fid, const std::string& unit8) {
    if (m_funzioni == nullptr) return 0;
    return static_cast<unsigned char>(m_funzioni->getNumDecimaliDefault(fid, unit8));
}

// Fills unit, and decimals when the pointer is not null, whether or not an entry exists. The
// result is true only if the requested channel has an entry of its own; false means that the
// values come from a default or from the catalogue.
bool CUnitProfile::ReadChannel(_t_qel_funpos fid, const std::string& name, std::string& unit,
                               unsigned char* decimals) {
    XPathQuery quantityDefault, objectDefault, channel;
    BuildXPathsForUnitLookup(fid, name, quantityDefault, objectDefault, channel);

    bool found = true;
    xmlNodePtr node = GetSingleNode(channel);
    if (node == nullptr) {
        found = false;
        node = GetSingleNode(objectDefault);
        if (node == nullptr) node = GetSingleNode(quantityDefault);
    }

    // Unit and decimals fall back separately: an entry that lacks one attribute takes that one
    // from the catalogue, not from a more general entry. The unit is settled first because the
    // catalogue's decimals depend on it.
    if (node == nullptr || !TakeText(xmlGetProp(node, X("Unit")), unit)) unit = CatalogueBaseUnit(fid);
    if (decimals != nullptr) {
        xmlChar* text = node != nullptr ? xmlGetProp(node, X("Decimals")) : nullptr;
        if (text != nullptr) {
            *decimals = IXMLSerializer::XML_STRING_TO_U8(text);
            xmlFree(text);
        } else {
            *decimals = CatalogueDecimals(fid, IStrConv::convert_utf8_to_stringa(unit));
        }
    }
    return found;
}

bool CUnitProfile::ReadChannelUnitAndDecimals(_t_qel_funpos fid, const std::string& name, std::string& unit,
                                              unsigned char& decimals) {
    return ReadChannel(fid, name, unit, &decimals);
}

void CUnitProfile::WriteChannelUnitAndDecimals(_t_qel_funpos fid, const std::string& name,
                                               const std::string& unit, unsigned char decimals) {
    // Checked before any node is created, so a refused text leaves neither a partial entry nor a
    // change mark behind.
    if (!StorableTexts(name, unit)) return;
    xmlNodePtr channel = FindOrAppendChannel(fid, name);
    SetAttribute(channel, "Unit", unit);
    SetAttribute(channel, "Decimals", Number(decimals));
}

bool CUnitProfile::ReadChannelUnit(_t_qel_funpos fid, const std::string& name, std::string& unit) {
    return ReadChannel(fid, name, unit, nullptr);
}

void CUnitProfile::WriteChannelUnit(_t_qel_funpos fid, const std::string& name, const std::string& unit) {
    if (!StorableTexts(name, unit)) return;
    // A Decimals attribute already present keeps its value. A newly created entry has none, so
    // reading it later yields the catalogue's decimals for this unit.
    SetAttribute(FindOrAppendChannel(fid, name), "Unit", unit);
}

// The overloads taking a plain number only wrap it in _t_qel_funpos and forward, so both forms
// reach the same entries.
bool CUnitProfile::ReadChannelUnitAndDecimals(unsigned int fid, const std::string& name, std::string& unit,
                                              unsigned char& decimals) {
    return ReadChannelUnitAndDecimals(_t_qel_funpos(fid), name, unit, decimals);
}
void CUnitProfile::WriteChannelUnitAndDecimals(unsigned int fid, const std::string& name,
                                               const std::string& unit, unsigned char decimals) {
    WriteChannelUnitAndDecimals(_t_qel_funpos(fid), name, unit, decimals);
}
bool CUnitProfile::ReadChannelUnit(unsigned int fid, const std::string& name, std::string& unit) {
    return ReadChannelUnit(_t_qel_funpos(fid), name, unit);
}
void CUnitProfile::WriteChannelUnit(unsigned int fid, const std::string& name, const std::string& unit) {
    WriteChannelUnit(_t_qel_funpos(fid), name, unit);
}

bool CUnitProfile::ReadFIDUnitAndDecimals(_t_qel_funpos fid, std::string& unit, unsigned char& decimals) {
    // An empty name selects the Default channel of the identifier's object.
    return ReadChannelUnitAndDecimals(fid, std::string(), unit, decimals);
}
void CUnitProfile::WriteFIDUnitAndDecimals(_t_qel_funpos fid, const std::string& unit,
                                           unsigned char decimals) {
    WriteChannelUnitAndDecimals(fid, std::string(), unit, decimals);
}
bool CUnitProfile::ReadFIDUnitAndDecimals(unsigned int fid, std::string& unit, unsigned char& decimals) {
    return ReadFIDUnitAndDecimals(_t_qel_funpos(fid), unit, decimals);
}
void CUnitProfile::WriteFIDUnitAndDecimals(unsigned int fid, const std::string& unit,
                                           unsigned char decimals) {
    WriteFIDUnitAndDecimals(_t_qel_funpos(fid), unit, decimals);
}

bool CUnitProfile::ReadFIDUnit(_t_qel_funpos fid, std::string& unit) {
    return ReadChannelUnit(fid, std::string(), unit);
}
void CUnitProfile::WriteFIDUnit(_t_qel_funpos fid, const std::string& unit) {
    WriteChannelUnit(fid, std::string(), unit);
}
bool CUnitProfile::ReadFIDUnit(unsigned int fid, std::string& unit) {
    return ReadFIDUnit(_t_qel_funpos(fid), unit);
}
void CUnitProfile::WriteFIDUnit(unsigned int fid, const std::string& unit) {
    WriteFIDUnit(_t_qel_funpos(fid), unit);
}

bool CUnitProfile::ReadPhysicalQuantityUnitAndDecimals(GRANDEZZA_FISICA_FUNZQEL q, std::string& unit,
                                                       unsigned char& decimals) {
    // QuantityFid leaves the object at 0, so quantity 14 here and fid 14 in ReadFIDUnitAndDecimals
    // refer to the same entry.
    return ReadChannelUnitAndDecimals(QuantityFid(q), std::string(), unit, decimals);
}
void CUnitProfile::WritePhysicalQuantityUnitAndDecimals(GRANDEZZA_FISICA_FUNZQEL q, const std::string& unit,
                                                        unsigned char decimals) {
    WriteChannelUnitAndDecimals(QuantityFid(q), std::string(), unit, decimals);
}
bool CUnitProfile::ReadPhysicalQuantityUnit(GRANDEZZA_FISICA_FUNZQEL q, std::string& unit) {
    return ReadChannelUnit(QuantityFid(q), std::string(), unit);
}
void CUnitProfile::WritePhysicalQuantityUnit(GRANDEZZA_FISICA_FUNZQEL q, const std::string& unit) {
    WriteChannelUnit(QuantityFid(q), std::string(), unit);
}

// ---------------------------------------------------------------------------
// Auto-calibration values
// ---------------------------------------------------------------------------

bool CUnitProfile::ReadAutoCalibrationValue(_t_qel_funpos fid, const std::string& name, std::string& unit,
                                            double& value) {
    XPathQuery list, entry;
    BuildXPathsForAutoCalibrationNode(fid, name, list, entry);
    xmlNodePtr node = GetSingleNode(entry);
    if (node == nullptr) return false;
    if (!TakeText(xmlGetProp(node, X("Unit")), unit)) return false;
    xmlChar* text = xmlNodeGetContent(node);
    if (text == nullptr) return false;
    const bool hasText = text[0] != 0;
    if (hasText) value = IXMLSerializer::XML_STRING_TO_DOUBLE(text);
    xmlFree(text);
    return hasText;
}

void CUnitProfile::WriteAutoCalibrationValue(_t_qel_funpos fid, const std::string& name,
                                             const std::string& unit, double value) {
    if (!StorableTexts(name, unit)) return;
    XPathQuery listPath, entryPath;
    BuildXPathsForAutoCalibrationNode(fid, name, listPath, entryPath);
    xmlNodePtr list = GetSingleNode(listPath);
    if (list == nullptr) list = AppendElement(Root(), "AutoCalibration");
    if (list == nullptr) return;

    xmlNodePtr entry = GetSingleNode(entryPath);
    if (entry == nullptr) {
        // The helper creates the element with the value as its content. Since this bypasses
        // AppendElement, m_changed has to be set by hand.
        entry = IXMLSerializer::NewDoubleChild(XML_ELEMENT_NODE, list, X("Channel"), value);
        if (entry == nullptr) return;
        m_changed = true;
        // Name, PhysicalQuantity and MeasuredObject form the key that the entry query compares;
        // without all three the next write would not find this entry and would add another.
        SetAttribute(entry, "Name", name);
        SetAttribute(entry, "PhysicalQuantity", Number(Quantity(fid)));
        SetAttribute(entry, "MeasuredObject", Number(Object(fid)));
        SetAttribute(entry, "Unit", unit);
        return;
    }
    SetAttribute(entry, "Unit", unit);
    // SetText compares the formatted text, so a value that formats the same as the stored one does
    // not count as a change.
    SetText(entry, IStrConv::convert_stringa_to_utf8(IStrConvNum::convert_DtoA(value)));
}

bool CUnitProfile::ReadAutoCalibrationValue(unsigned int fid, const std::string& name, std::string& unit,
                                            double& value) {
    return ReadAutoCalibrationValue(_t_qel_funpos(fid), name, unit, value);
}
void CUnitProfile::WriteAutoCalibrationValue(unsigned int fid, const std::string& name,
                                             const std::string& unit, double value) {
    WriteAutoCalibrationValue(_t_qel_funpos(fid), name, unit, value);
}

// ---------------------------------------------------------------------------
// Identifiers present
// ---------------------------------------------------------------------------

void CUnitProfile::GetElencoFID(std::vector<_t_qel_funpos>& fids) {
    fids.clear();
    std::vector<std::string> quantities;
    GetAvailablePhysicalQuantities(quantities);
    for (const std::string& qText : quantities) {
        const u32 q = IStrConvNum::convert_AtoU32(qText);
        if (q < 1 || q > 39) continue;
        std::vector<std::string> objects;
        // The lookup uses the original text, not the parsed number, because the path compares
        // strings and a differently written number would not match.
        GetAvailableMeasuredObjects(qText, objects);
        for (const std::string& oText : objects) {
            const u32 o = IStrConvNum::convert_AtoU32(oText);
            if (o < 76) fids.push_back(_t_qel_funpos(_t_qel_funpos::Make(q, o)));
        }
    }
}

// Copies the other manager's chosen unit for each identifier it lists, with the default decimals
// for that unit, over the Default channel entry. Existing entries are replaced, and the result
// stays in memory until the profile is stored.
void CUnitProfile::ImportUnitsFromOldUnitManager() {
    IUserUnitOfMeasureManager& mgr = IUserUnitOfMeasureManager::GetReference();
    std::vector<_t_qel_funpos> fids;
    mgr.GetElencoFID(fids);
    for (const _t_qel_funpos& fid : fids) {
        const std::string unit = mgr.GetUnitaSceltaInterna(fid, std::string());
        const int decimals = mgr.GetNumDecimaliDefault(fid, unit);
        WriteFIDUnitAndDecimals(fid, IStrConv::convert_stringa_to_utf8(unit),
                                static_cast<unsigned char>(decimals));
    }
}
