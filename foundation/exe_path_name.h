// Location of the running executable, read once from the operating system,
// and the work folder (empty unless set).
#pragma once

#include <string>

class IExePathName {
  public:
    virtual ~IExePathName() = default;

    virtual std::string const& GetFullPathExeName() const = 0;
    virtual std::string const& GetFullPathExeName8() const = 0;
    virtual std::string const& GetExeName() const = 0;
    virtual std::string const& GetExeName8() const = 0;
    virtual std::string const& GetAppDirNoSlash() const = 0;
    virtual std::string const& GetAppDirNoSlash8() const = 0;
    virtual std::string const& GetAppDirSlash() const = 0;
    virtual std::string const& GetAppDirSlash8() const = 0;
    virtual void SetWorkDirSlash(std::string const& dir) = 0;
    virtual void SetWorkDirSlash8(std::string const& dir) = 0;
    virtual std::string const& GetWorkDirSlash() const = 0;
    virtual std::string const& GetWorkDirSlash8() const = 0;

    // The process-wide object, built on first use.
    static IExePathName& GetReference();
};

class CExePathName : public IExePathName {
  public:
    CExePathName();

    std::string const& GetFullPathExeName() const override { return m_fullPath; }
    std::string const& GetFullPathExeName8() const override { return m_fullPath8; }
    std::string const& GetExeName() const override { return m_exeName; }
    std::string const& GetExeName8() const override { return m_exeName8; }
    std::string const& GetAppDirNoSlash() const override { return m_dirNoSlash; }
    std::string const& GetAppDirNoSlash8() const override { return m_dirNoSlash8; }
    std::string const& GetAppDirSlash() const override { return m_dirSlash; }
    std::string const& GetAppDirSlash8() const override { return m_dirSlash8; }
    void SetWorkDirSlash(std::string const& dir) override { m_workDir = dir; }
    void SetWorkDirSlash8(std::string const& dir) override { m_workDir8 = dir; }
    std::string const& GetWorkDirSlash() const override { return m_workDir; }
    std::string const& GetWorkDirSlash8() const override { return m_workDir8; }

    // Fills the executable's path, name and folder; always 0.
    int qelGetDir();
    // Removes "\.\" and "\name\..\" segments of a backslash-separated path in
    // place; returns the new length. The length argument is not used.
    static int EliminaDotInPath(char* path, int len);
    static int EliminaDotInPath8(char* path, int len);

  private:
    std::string m_fullPath;
    std::string m_fullPath8;
    std::string m_exeName;
    std::string m_exeName8;
    std::string m_dirNoSlash;
    std::string m_dirNoSlash8;
    std::string m_dirSlash;
    std::string m_dirSlash8;
    std::string m_workDir;
    std::string m_workDir8;
};
