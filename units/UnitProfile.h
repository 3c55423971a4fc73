// The user's unit profile: per channel function (and optionally per channel
// name) the unit values are shown in and their decimals, and per channel an
// auto-calibration value. Kept as the XML document "units.xml" in the
// user-profiles folder, read at first use and written back at exit when it
// changed.
#pragma once

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "qel_funzioni_struct.h"

class IFunzioni;

class IUnitProfile {
  public:
    // The process-wide profile, created on the first call.
    static IUnitProfile& GetReference();
    // Whether that first call has been made.
    static bool Creato();

    virtual ~IUnitProfile() = default;

    // Reloads the document from disk; unsaved changes are lost.
    virtual void Reset() = 0;
    // Writes the document (a new file renamed over "units.xml").
    virtual void Store() = 0;

    virtual bool ReadFIDUnitAndDecimals(_t_qel_funpos fid, std::string& unit, unsigned char& decimals) = 0;
    virtual void WriteFIDUnitAndDecimals(_t_qel_funpos fid, const std::string& unit,
                                         unsigned char decimals) = 0;
    virtual bool ReadFIDUnitAndDecimals(unsigned int fid, std::string& unit, unsigned char& decimals) = 0;
    virtual void WriteFIDUnitAndDecimals(unsigned int fid, const std::string& unit,
                                         unsigned char decimals) = 0;

    virtual bool ReadFIDUnit(_t_qel_funpos fid, std::string& unit) = 0;
    virtual void WriteFIDUnit(_t_qel_funpos fid, const std::string& unit) = 0;
    virtual bool ReadFIDUnit(unsigned int fid, std::string& unit) = 0;
    virtual void WriteFIDUnit(unsigned int fid, const std::string& unit) = 0;

    virtual bool ReadPhysicalQuantityUnitAndDecimals(GRANDEZZA_FISICA_FUNZQEL q, std::string& unit,
                                                     unsigned char& decimals) = 0;
    virtual void WritePhysicalQuantityUnitAndDecimals(GRANDEZZA_FISICA_FUNZQEL q, const std::string& unit,
                                                      unsigned char decimals) = 0;

    virtual bool ReadPhysicalQuantityUnit(GRANDEZZA_FISICA_FUNZQEL q, std::string& unit) = 0;
    virtual void WritePhysicalQuantityUnit(GRANDEZZA_FISICA_FUNZQEL q, const std::string& unit) = 0;

    virtual bool ReadChannelUnitAndDecimals(_t_qel_funpos fid, const std::string& name, std::string& unit,
                                            unsigned char& decimals) = 0;
    virtual void WriteChannelUnitAndDecimals(_t_qel_funpos fid, const std::string& name,
                                             const std::string& unit, unsigned char decimals) = 0;
    virtual bool ReadChannelUnitAndDecimals(unsigned int fid, const std::string& name, std::string& unit,
                                            unsigned char& decimals) = 0;
    virtual void WriteChannelUnitAndDecimals(unsigned int fid, const std::string& name,
                                             const std::string& unit, unsigned char decimals) = 0;

    virtual bool ReadChannelUnit(_t_qel_funpos fid, const std::string& name, std::string& unit) = 0;
    virtual void WriteChannelUnit(_t_qel_funpos fid, const std::string& name, const std::string& unit) = 0;
    virtual bool ReadChannelUnit(unsigned int fid, const std::string& name, std::string& unit) = 0;
    virtual void WriteChannelUnit(unsigned int fid, const std::string& name, const std::string& unit) = 0;

    virtual bool ReadAutoCalibrationValue(_t_qel_funpos fid, const std::string& name, std::string& unit,
                                          double& value) = 0;
    virtual void WriteAutoCalibrationValue(_t_qel_funpos fid, const std::string& name,
                                           const std::string& unit, double value) = 0;
    virtual bool ReadAutoCalibrationValue(unsigned int fid, const std::string& name, std::string& unit,
                                          double& value) = 0;
    virtual void WriteAutoCalibrationValue(unsigned int fid, const std::string& name, const std::string& unit,
                                           double value) = 0;

    // Identifiers (quantity and object) present in the document, in document order.
    virtual void GetElencoFID(std::vector<_t_qel_funpos>& fids) = 0;
};

class CUnitProfile : public IUnitProfile {
  public:
    CUnitProfile();
    ~CUnitProfile() override;

    CUnitProfile(const CUnitProfile&) = delete;
    CUnitProfile& operator=(const CUnitProfile&) = delete;

    void Reset() override;
    void Store() override;

    bool ReadFIDUnitAndDecimals(_t_qel_funpos fid, std::string& unit, unsigned char& decimals) override;
    void WriteFIDUnitAndDecimals(_t_qel_funpos fid, const std::string& unit, unsigned char decimals) override;
    bool ReadFIDUnitAndDecimals(unsigned int fid, std::string& unit, unsigned char& decimals) override;
    void WriteFIDUnitAndDecimals(unsigned int fid, const std::string& unit, unsigned char decimals) override;

    bool ReadFIDUnit(_t_qel_funpos fid, std::string& unit) override;
    void WriteFIDUnit(_t_qel_funpos fid, const std::string& unit) override;
    bool ReadFIDUnit(unsigned int fid, std::string& unit) override;
    void WriteFIDUnit(unsigned int fid, const std::string& unit) override;

    bool ReadPhysicalQuantityUnitAndDecimals(GRANDEZZA_FISICA_FUNZQEL q, std::string& unit,
                                             unsigned char& decimals) override;
    void WritePhysicalQuantityUnitAndDecimals(GRANDEZZA_FISICA_FUNZQEL q, const std::string& unit,
                                              unsigned char decimals) override;

    bool ReadPhysicalQuantityUnit(GRANDEZZA_FISICA_FUNZQEL q, std::string& unit) override;
    void WritePhysicalQuantityUnit(GRANDEZZA_FISICA_FUNZQEL q, const std::string& unit) override;

    bool ReadChannelUnitAndDecimals(_t_qel_funpos fid, const std::string& name, std::string& unit,
                                    unsigned char& decimals) override;
    void WriteChannelUnitAndDecimals(_t_qel_funpos fid, const std::string& name, const std::string& unit,
                                     unsigned char decimals) override;
    bool ReadChannelUnitAndDecimals(unsigned int fid, const std::string& name, std::string& unit,
                                    unsigned char& decimals) override;
    void WriteChannelUnitAndDecimals(unsigned int fid, const std::string& name, const std::string& unit,
                                     unsigned char decimals) override;

    bool ReadChannelUnit(_t_qel_funpos fid, const std::string& name, std::string& unit) override;
    void WriteChannelUnit(_t_qel_funpos fid, const std::string& name, const std::string& unit) override;
    bool ReadChannelUnit(unsigned int fid, const std::string& name, std::string& unit) override;
    void WriteChannelUnit(unsigned int fid, const std::string& name, const std::string& unit) override;

    bool ReadAutoCalibrationValue(_t_qel_funpos fid, const std::string& name, std::string& unit,
                                  double& value) override;
    void WriteAutoCalibrationValue(_t_qel_funpos fid, const std::string& name, const std::string& unit,
                                   double value) override;
    bool ReadAutoCalibrationValue(unsigned int fid, const std::string& name, std::string& unit,
                                  double& value) override;
    void WriteAutoCalibrationValue(unsigned int fid, const std::string& name, const std::string& unit,
                                   double value) override;

    void GetElencoFID(std::vector<_t_qel_funpos>& fids) override;

    // Loads "units.xml" or creates it, then gives the speed, temperature and
    // pressure identifiers and the brake-fluid and oil pressures their own
    // "Default" entries.
    void EnsureMinimal();

    // An XPath location path with its variable bindings ($q, $o, $n): texts
    // taken from callers or from the document are only ever bound as values.
    struct XPathQuery {
        std::string path;
        std::vector<std::pair<std::string, std::string>> variables;
    };

    // Selections of the document for a quantity Q, object O and channel name N.
    void BuildXPathsForUnitLookup(_t_qel_funpos fid, const std::string& name, XPathQuery& quantityDefault,
                                  XPathQuery& objectDefault, XPathQuery& channel) const;
    void BuildXPathsForUnitInsertion(_t_qel_funpos fid, const std::string& name, XPathQuery& quantity,
                                     XPathQuery& object, XPathQuery& channel) const;
    void BuildXPathsForAutoCalibrationNode(_t_qel_funpos fid, const std::string& name, XPathQuery& list,
                                           XPathQuery& entry) const;

    // First selected node in document order, or null; all selected nodes.
    xmlNodePtr GetSingleNode(const XPathQuery& query);
    void GetMultipleNodes(const XPathQuery& query, std::vector<xmlNodePtr>& nodes);
    xmlNodePtr GetSingleNode(const std::string& path);
    void GetMultipleNodes(const std::string& path, std::vector<xmlNodePtr>& nodes);

    // "Val" texts of every "PhysicalQuantity", and of every "MeasuredObject"
    // under the quantity whose "Val" is `quantity`, in document order.
    void GetAvailablePhysicalQuantities(std::vector<std::string>& quantities);
    void GetAvailableMeasuredObjects(const std::string& quantity, std::vector<std::string>& objects);

    // Text (or one attribute) of the first node a path selects. Setting an
    // attribute only replaces an existing one.
    bool GetSingleNodeValue(const std::string& path, std::string& value);
    bool GetSingleNodePropertyValue(const std::string& path, const std::string& property, std::string& value);
    bool SetSingleNodeValue(const std::string& path, const std::string& value);
    bool SetSingleNodePropertyValue(const std::string& path, const std::string& property,
                                    const std::string& value);

    // Copies the display-unit manager's chosen units and default decimals.
    void ImportUnitsFromOldUnitManager();

    // Full path of the document (absolute, fixed at first use).
    const std::string& GetPath() const { return m_path; }
    // False when this process must not write the document (it could not be read).
    bool IsWritable() const { return m_writable; }

  private:
    void FreeDocument();
    bool EnsureXPathContext();
    void CreateEmptyDocument();
    // Loads the file: 1 parsed, 0 missing, -1 present but unreadable, -2 malformed.
    int LoadFile();
    bool MoveMalformedAside();
    // Writes the document to a new file in the same folder and renames it over the path.
    bool SaveDocument(bool indent);

    xmlNodePtr Root() const;
    xmlNodePtr AppendElement(xmlNodePtr parent, const char* name);
    void SetAttribute(xmlNodePtr node, const char* name, const std::string& value);
    void SetText(xmlNodePtr node, const std::string& value);
    xmlNodePtr FindOrAppendChannel(_t_qel_funpos fid, const std::string& name);

    std::string CatalogueBaseUnit(_t_qel_funpos fid);
    unsigned char CatalogueDecimals(_t_qel_funpos fid, const std::string& unit8);
    bool ReadChannel(_t_qel_funpos fid, const std::string& name, std::string& unit, unsigned char* decimals);

    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_xpath = nullptr;
    IFunzioni* m_funzioni = nullptr;
    std::string m_path;
    std::string m_baseFolder;  // working folder at first use
    bool m_pathFixed = false;
    bool m_writable = true;
    bool m_changed = false;
    pid_t m_creatore = getpid();  // the process that made the profile
};
