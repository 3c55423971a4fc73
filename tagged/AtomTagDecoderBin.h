// Framing of tagged session files: a tag is a 12-byte header, a payload and
// an 8-byte footer that repeats the name and carries the payload sum. The
// scanners walk a buffer and find the tags in it.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "qel_types.h"

// One tag found in a scanned buffer; the pointers refer into that buffer.
struct STag {
    STag() : header(nullptr), payload(nullptr), payloadLen(0), totalLen(0), version(0) {}

    std::string name;   // header name up to its first zero byte, at most 4 characters
    const u8* header;   // the tag's '<'
    const u8* payload;  // header + 12
    u32 payloadLen;
    u32 totalLen;  // payloadLen + 20
    u8 version;
};

// Callbacks of the callback scanner.
class IExternalHelper {
  public:
    virtual ~IExternalHelper() {}
    // Every valid tag, in buffer order; false stops the scan with a failure.
    virtual bool FoundTag(const STag& tag) = 0;
    // Every position where no valid tag starts: the bytes to skip from pos
    // (at least 1), or 0xFFFFFFFF to stop the scan with a failure.
    virtual u32 MatchesWithNonTag(const u8* buffer, u32 size, u32 pos) = 0;
};

class CFinestraFile;

// Callbacks of the scan of a file read through a window: the buffer handed
// to MatchesWithNonTag is the window, which holds LetturaOltre() bytes past
// the size given (or the file's end), and the pointers of a tag refer into
// it. Both are valid only during the call.
class IHelperFinestra : public IExternalHelper {
  public:
    // Bytes past the end of its stretch that MatchesWithNonTag may read;
    // asked before every callback.
    virtual u64 LetturaOltre() const = 0;
};

enum class EsitoScansione { Completa, Fermata, ErroreLettura };

// The callback scan of a whole file through a window: the same tags, in the
// same order, as FindAllTagPtrAnyNameConHelper over the file's image, and
// the same bytes between them, though a stretch may reach the handler in
// more than one call. Fermata when a callback stopped it, ErroreLettura when
// the file could not be read.
EsitoScansione ScansionaFile(CFinestraFile& file, IHelperFinestra& handler);

// View of a header inside a buffer.
class CPtrHeader {
  public:
    CPtrHeader() : m_p(nullptr) {}
    explicit CPtrHeader(u8* p) : m_p(p) {}
    void Inizializza(u8* p) { m_p = p; }

    bool IsCoerentAnyName() const;
    // Markers and name; a null name accepts any name.
    bool IsCoerent(const char* name) const;
    bool IsCoerent(const std::list<std::string>& names) const;
    bool IsCoerent(u32 name) const;
    void GetTagName(std::string& out) const;
    const u8* GetPtrTagName() const;
    u32 GetPayloadLen() const;
    void SetPayloadLen(u32 len);
    u8 GetVersion() const;
    static u32 GetHeaderSize() { return 12; }

  private:
    u8* m_p;
};

// View of a footer inside a buffer.
class CPtrFooter {
  public:
    CPtrFooter() : m_p(nullptr) {}
    explicit CPtrFooter(u8* p) : m_p(p) {}
    void Inizializza(u8* p) { m_p = p; }

    bool IsCoerent(const char* name) const;
    bool IsCoerent(const std::list<std::string>& names) const;
    bool IsCoerent(u32 name) const;
    bool VerifyChecksumOn(const u8* payload, u32 len) const;
    static u32 CalcolaChecksum(const u8* payload, u32 len);
    static u32 GetFooterSize() { return 8; }

  private:
    u8* m_p;
};

// Owned 12-byte header image.
class CHeader {
  public:
    CHeader(const char* name, u8 version, u32 len);
    CHeader(u32 name, u8 version, u32 len);
    // Markers, a zero name, length and version.
    void Inizializza(u8 version, u32 len);

    bool IsCoerentAnyName() const;
    // All four name bytes against name, padded with zero bytes.
    bool IsCoerent(const char* name) const;
    bool IsCoerent(u32 name) const;
    void GetTagName(std::string& out) const;
    void GetTagName(std::vector<char>& out) const;
    u32 GetPayloadLen() const;
    void SetPayloadLen(u32 len);
    u8 GetVersion() const;
    static u32 GetHeaderSize() { return 12; }
    const u8* GetBytes() const { return m_b; }

  private:
    u8 m_b[12];
};

// Owned 8-byte footer image.
class CFooter {
  public:
    CFooter(const char* name, const u8* payload, u32 len);
    CFooter(u32 name, const u8* payload, u32 len);

    bool IsCoerentAnyName() const;
    bool IsCoerent(const char* name) const;
    bool IsCoerent(u32 name) const;
    bool VerifyChecksumOn(const u8* payload, u32 len) const;
    static u32 CalcolaChecksum(const u8* payload, u32 len);
    static u32 GetFooterSize() { return 8; }
    const u8* GetBytes() const { return m_b; }

  private:
    u8 m_b[8];
};

// The scanners. Every operation takes the buffer and its size in bytes.
class IAtomTagDecoderBin {
  public:
    virtual ~IAtomTagDecoderBin() {}

    // A tag of that name with exactly outLen payload bytes at offset 0: its
    // payload is copied to out.
    virtual bool DecodeTag(const u8* buffer, u32 size, const char* name, u8* out, u32 outLen,
                           u8& version) = 0;
    // Offset just past the first tag of that name at or after start, 0 if
    // none; its payload is copied into the vector.
    virtual u32 FindTag(const u8* buffer, u32 size, const char* name, std::vector<u8>& payload, u8& version,
                        u32 start) = 0;
    // Offset just past the first tag whose name is listed, 0 if none.
    virtual u32 FindTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names, STag& tag,
                           u32 start) = 0;
    virtual void FindAllTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names,
                               std::vector<STag>& tags) = 0;
    virtual void FindAllTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names,
                               std::list<STag>& tags) = 0;
    virtual void FindAllTagPtrAnyName(const u8* buffer, u32 size, std::vector<STag>& tags) = 0;
    virtual void FindAllTagPtrAnyName(const u8* buffer, u32 size, std::list<STag>& tags) = 0;
    // One pass over the buffer: true when it reached the end, false when a
    // callback stopped it.
    virtual bool FindAllTagPtrAnyNameConHelper(const u8* buffer, u32 size, IExternalHelper* handler) = 0;
    // Offset just past the first valid tag at or after start, 0 if none.
    virtual u32 FindTagPtrAnyName(const u8* buffer, u32 size, STag& tag, u32 start) = 0;
    // Offset just past the next tag, 0 at the end of the buffer, 0xFFFFFFFF
    // when a callback stopped the scan.
    virtual u32 FindTagPtrAnyNameConHelper(const u8* buffer, u32 size, u32 start,
                                           IExternalHelper* handler) = 0;

    static IAtomTagDecoderBin* CreateMe();
    static u32 GetSizeHeader() { return 12; }
    static u32 GetSizeFooter() { return 8; }
};

class CAtomTagDecoder : public IAtomTagDecoderBin {
  public:
    bool DecodeTag(const u8* buffer, u32 size, const char* name, u8* out, u32 outLen, u8& version) override;
    u32 FindTag(const u8* buffer, u32 size, const char* name, std::vector<u8>& payload, u8& version,
                u32 start) override;
    u32 FindTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names, STag& tag,
                   u32 start) override;
    void FindAllTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names,
                       std::vector<STag>& tags) override;
    void FindAllTagPtr(const u8* buffer, u32 size, const std::list<std::string>& names,
                       std::list<STag>& tags) override;
    void FindAllTagPtrAnyName(const u8* buffer, u32 size, std::vector<STag>& tags) override;
    void FindAllTagPtrAnyName(const u8* buffer, u32 size, std::list<STag>& tags) override;
    bool FindAllTagPtrAnyNameConHelper(const u8* buffer, u32 size, IExternalHelper* handler) override;
    u32 FindTagPtrAnyName(const u8* buffer, u32 size, STag& tag, u32 start) override;
    u32 FindTagPtrAnyNameConHelper(const u8* buffer, u32 size, u32 start, IExternalHelper* handler) override;
};
