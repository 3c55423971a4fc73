// Decoder of the logger memory image carried by version-500 run files. The
// image is decoded in memory into the decoded layout: a header area (test
// record, names, one measure record per stored channel, lap records), then
// the samples of every stored channel in code order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CMvqvers500 {
  public:
    // Image bytes the decoder reads at most: the configuration block and 512
    // data blocks after the latest data start.
    static constexpr size_t kMaxImmagine = 0x10000 + 512 * 0x10000;
    static constexpr size_t kMaxGiri = 1024;
    // Size of the decoded header area before the measure and lap records.
    static constexpr size_t kTestataFissa = 2196;
    static constexpr size_t kDescMisura = 672 + 356;
    static constexpr size_t kDatiGiro = 140 + 124;

    // One decoded lap.
    struct SGiro {
        uint32_t tInit = 0;
        uint32_t tempo = 0;  // ms
        uint16_t numero = 0;
        uint16_t run = 0;
        uint8_t tipo = 0;
        uint16_t flag = 0;
        uint32_t campioni = 0;
        uint32_t intermedi[10] = {};
    };

    explicit CMvqvers500(const std::string& appDir);
    ~CMvqvers500();
    CMvqvers500(const CMvqvers500&) = delete;
    CMvqvers500& operator=(const CMvqvers500&) = delete;

    // Decodes the image (its bytes past kMaxImmagine are not read). 1 when the
    // decoded image was built, else 0 with error 1001 (no channel stored) or
    // 1002 (no memory).
    int SalvaDati_Tarnik(const std::vector<uint8_t>& image, int memoryKind, int* error);
    // Releases the decoding buffers; the decoded image and laps stay.
    void CloseAllPoint();

    // Key, text and table name of a decoder code; an unknown code gives the
    // last row.
    void GetMessageTarnik(int code, std::string& text, std::string& key, std::string& table) const;

    // The decoded image and what it was built from.
    const std::vector<uint8_t>& Decodificato() const { return m_out; }
    size_t InizioCampioni() const { return m_inizioCampioni; }
    const std::vector<SGiro>& Giri() const { return m_giri; }
    // Channel codes of the measure records, in order, with their counts.
    const std::vector<int>& Canali() const { return m_canali; }
    uint32_t CampioniCanale(int code) const { return code >= 0 && code < 250 ? m_count[code] : 0; }
    const std::vector<uint32_t>& SegmentiErrati() const { return m_bad; }
    uint32_t CampioniAlSecondo() const { return m_sps; }
    uint32_t VersioneFirmware() const { return m_fwVersion; }
    size_t InizioDati() const { return m_inizioDati; }

    // Firmware version from the configuration word: bytes 1, 2, 3 (bits 8-31)
    // as (byte 1 << 16) + (byte 2 << 8) + byte 3.
    static uint32_t Tarnik_Dword2Version(uint32_t w);
    // Structure set of a logger type.
    static int GetTipoLoggerTs2(uint32_t loggerType);

  private:
    struct SStruttura {
        uint32_t key;
        uint32_t at[6];
        uint32_t len[6];
    };
    static const SStruttura INDIRIZZI_STRUTTURE_MEM[];

    void LeggiFileDat(int memoryKind);
    void RecuperaInitFileDAT(int memoryKind);
    void IniziaVariabili();
    void IniziaVariabiliPassata2();
    // One pass over the data words; the second writes the samples.
    void DecodeBlock(bool second);
    bool CheckFineDati(std::vector<uint16_t>& words, size_t at) const;
    void VerificaSetTempoGiro(uint32_t tempo, uint16_t numero, uint8_t tipo, uint16_t flag, uint16_t run);
    uint32_t CalcolaTempoGirosuCampioni(uint32_t campioni) const;
    void CheckUltimoGiro();
    void TrovaMigliorGiro();
    void CalcoliFinali();
    void BufferConfToDescmis();
    void PreparaFileHeaderTarnik(int memoryKind);
    uint8_t Conf(size_t at) const { return at < m_img.size() ? m_img[at] : 0; }
    uint32_t Conf32(size_t at) const;

    std::string m_appDir;
    std::vector<uint8_t> m_img;  // private copy of the image
    std::vector<uint8_t> m_out;  // decoded image
    std::vector<uint8_t> m_seq;  // channel sequence, entries carrying samples only
    int m_set = 3;
    bool m_estese = false;
    uint32_t m_testiEstesiAt = 0xFFFFFFFFu;
    uint32_t m_abilitaEstesiAt = 0xFFFFFFFFu;
    uint32_t m_fwVersion = 0;
    uint32_t m_sps = 0;
    size_t m_inizioDati = 0x10000;
    size_t m_inizioCampioni = 0;

    // Decoding state.
    size_t m_pos = 0;  // position in m_seq
    uint32_t m_segmento = 1;
    uint8_t m_sum = 0;
    uint32_t m_count[250] = {};
    uint64_t m_totale = 0;
    uint32_t m_campioniGiro = 0;
    uint64_t m_tempoTotale = 0;
    uint32_t m_errori = 0;
    uint32_t m_erroriGiro = 0;  // of the lap being recorded
    bool m_ultimoLap = false;
    std::vector<SGiro> m_giri;
    std::vector<uint32_t> m_bad;  // sorted segment numbers
    SGiro m_corrente;             // intermediate times of the lap being recorded
    size_t m_finePassata = 0;     // words the first pass decoded

    std::vector<int> m_canali;
    size_t m_regione[250] = {};  // second pass: where each channel writes next
    size_t m_fineRegione[250] = {};
    uint16_t m_kind3n = 0, m_kind4n = 0;
    int m_migliore = -1;
};
