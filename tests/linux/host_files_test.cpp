// The DOS file services over the host's files: the directory search with DOS
// wildcards, the I/O results that the host's errors turn into, and the create
// that never empties another file.
#include "linux/host_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tamsel {
namespace {

namespace fs = std::filesystem;

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tamsel-files-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Put(const std::string& name, size_t bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << std::string(bytes, 'x');
  }

  fs::path dir_;
};

TEST_F(HostFilesTest, SearchMatchesNameAndExtensionApart) {
  Put("README", 6);
  Put("wq.ini", 103);
  HostFiles files(dir_);
  struct Case {
    const char* pattern;
    int32_t size;  // -1: nothing found
  };
  for (const Case& c : std::vector<Case>{{"README", 6},
                                         {"*.INI", 103},
                                         {"WQ?.INI", 103},
                                         {"WQ??????.I??", 103},
                                         {"W?Q.INI", -1},
                                         {"*.", 6},
                                         {"*.TXT", -1},
                                         {"READ", -1}}) {
    FindResult r = files.FindFirst(c.pattern, dos::AnyFileNoLabel);
    EXPECT_EQ(r.error == 0, c.size >= 0) << c.pattern;
    if (c.size >= 0) {
      EXPECT_EQ(r.size, c.size) << c.pattern;
    }
  }
  // "*.*" finds a name without an extension too.
  fs::remove(dir_ / "wq.ini");
  FindResult all = files.FindFirst("*.*", dos::AnyFileNoLabel);
  EXPECT_EQ(all.error, 0);
  EXPECT_EQ(all.size, 6);
  EXPECT_EQ(files.FindFirst("NOWHERE\\*.*", dos::AnyEntry).error, dos::PathNotFound);
}

TEST_F(HostFilesTest, FailedOpensGiveTheDosErrors) {
  Put("README", 1);
  fs::create_directory(dir_ / "SUB");
  HostFiles files(dir_);
  struct Case {
    const char* name;
    bool create;
    uint16_t result;
  };
  for (const Case& c : std::vector<Case>{{"WQ.INI", false, dos::FileNotFound},
                                         {"NODIR\\WQ.INI", false, dos::PathNotFound},
                                         {"NODIR\\_Temp.%_%", true, dos::PathNotFound},
                                         {"README\\X", false, dos::PathNotFound},
                                         {"README\\X", true, dos::PathNotFound},
                                         {"SUB", false, dos::AccessDenied},
                                         {"SUB", true, dos::AccessDenied}}) {
    FileHandle f = c.create ? files.Create(c.name, 1) : files.Open(c.name, 1);
    EXPECT_EQ(f, 0) << c.name;
    EXPECT_EQ(files.TakeIoResult(), c.result) << c.name;
    EXPECT_EQ(files.TakeIoResult(), 0) << c.name;  // taken once
  }
  files.Close(77);
  EXPECT_EQ(files.TakeIoResult(), dos::InvalidHandle);
  uint8_t byte = 0;
  uint16_t moved = 9;
  files.BlockRead(77, &byte, 1, &moved);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(files.TakeIoResult(), dos::InvalidHandle);
}

// A write that runs out of room is a write fault of the disk, with or
// without a count of what was written.
TEST_F(HostFilesTest, AFullDiskIsAWriteFault) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  HostFiles files(dir_);
  FileHandle f = files.Open("/dev/full", 1);
  ASSERT_NE(f, 0);
  std::vector<uint8_t> data(512, 1);
  uint16_t moved = 99;
  files.BlockWrite(f, data.data(), 512, &moved);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(files.TakeIoResult(), dos::WriteFailed);
  files.BlockWrite(f, data.data(), 512, nullptr);
  EXPECT_EQ(files.TakeIoResult(), dos::WriteFailed);
  files.Close(f);
}

// A file-size limit stops a write the way a full disk does.
TEST_F(HostFilesTest, AFileSizeLimitIsAWriteFault) {
  HostFiles files(dir_);
  FileHandle f = files.Create("big", 1);
  ASSERT_NE(f, 0);
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = old;
  small.rlim_cur = 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::vector<uint8_t> data(2048, 1);
  uint16_t moved = 0;
  files.BlockWrite(f, data.data(), 2048, &moved);
  const uint16_t result = files.TakeIoResult();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(moved, 1024);
  EXPECT_EQ(result, dos::WriteFailed);
  files.Close(f);
}

TEST_F(HostFilesTest, AReadErrorIsReportedEvenWithACount) {
  // The first page of the address space is never mapped: reading the
  // process's memory there fails with an I/O error.
  HostFiles files(dir_);
  FileHandle f = files.Open("/proc/self/mem", 1);
  if (f == 0) GTEST_SKIP() << "no /proc/self/mem";
  std::vector<uint8_t> buffer(16);
  uint16_t moved = 99;
  files.BlockRead(f, buffer.data(), 16, &moved);
  EXPECT_EQ(moved, 0);
  EXPECT_EQ(files.TakeIoResult(), dos::ReadPastEnd);
  files.Close(f);
}

}  // namespace
}  // namespace tamsel

namespace tamsel {
namespace {

std::string Contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

FileIdentity IdentityOfPath(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// Creating the swap file anew must never empty or write another file: not
// the one a link of that name points to, not one it shares its data with,
// not a drive's diskette image.
TEST_F(HostFilesTest, CreateNeverEmptiesAnotherFile) {
  enum class Setup { SymbolicLink, DanglingLink, HardLink, DriveImage, ReadOnlyFile, PlainFile };
  struct Case {
    const char* name;
    Setup setup;
    uint16_t result;
  };
  const Case cases[] = {
      {"a symbolic link is replaced", Setup::SymbolicLink, 0},
      {"a dangling link creates nothing where it points", Setup::DanglingLink, 0},
      {"a hard link is refused", Setup::HardLink, dos::SharingViolation},
      {"a drive's image is refused", Setup::DriveImage, dos::SharingViolation},
      {"a file nobody may write is kept, for root too", Setup::ReadOnlyFile, dos::AccessDenied},
      {"a file of its own is emptied", Setup::PlainFile, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    const fs::path master = dir_ / "master.img";
    const fs::path swap = dir_ / "_Temp.%_%";
    Put("master.img", 4096);
    std::vector<FileIdentity> inUse;
    switch (c.setup) {
      case Setup::SymbolicLink:
        fs::create_symlink(master, swap);
        break;
      case Setup::DanglingLink:
        fs::create_symlink(dir_ / "elsewhere", swap);
        break;
      case Setup::HardLink:
        fs::create_hard_link(master, swap);
        break;
      case Setup::DriveImage:
        fs::copy_file(master, swap);
        inUse.push_back(IdentityOfPath(swap));
        break;
      case Setup::ReadOnlyFile:
        fs::copy_file(master, swap);
        fs::permissions(swap, fs::perms::owner_read | fs::perms::group_read);
        break;
      case Setup::PlainFile:
        Put("_Temp.%_%", 100);
        break;
    }
    HostFiles files(dir_);
    FileHandle f = files.Create("_Temp.%_%", 1, inUse);
    EXPECT_EQ(files.TakeIoResult(), c.result);
    EXPECT_EQ(f != 0, c.result == 0);
    EXPECT_EQ(Contents(master), std::string(4096, 'x')) << "the master is unchanged";
    EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
    if (c.result == 0) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(swap)));
      EXPECT_EQ(fs::file_size(swap), 0u);
      files.Close(f);
    } else {
      EXPECT_EQ(fs::file_size(swap), 4096u) << "a refused file is not emptied";
    }
  }
}

// Two sets of file services in one process stand for two runs: each opens
// the file on its own, so the second's hold is refused as another
// process's would be. A refused create leaves the first run's image and the
// link it reads through as they were; the name is found in either case.
TEST_F(HostFilesTest, AFileHeldByOneRunIsRefusedToAnother) {
  enum class Held { Made, ReadThroughLink };
  struct Case {
    const char* name;
    Held held;
    bool create;
  };
  const Case cases[] = {
      {"a swap file made by the first is not made anew", Held::Made, true},
      {"a swap file made by the first is not opened", Held::Made, false},
      {"a link the first reads through is not replaced", Held::ReadThroughLink, true},
      {"an image the first reads through a link is not opened", Held::ReadThroughLink, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Put("disk.img", 4096);
    const fs::path swap = dir_ / "_Temp.%_%";
    HostFiles first(dir_);
    FileHandle f = 0;
    if (c.held == Held::Made) {
      f = first.Create("_Temp.%_%", 1, {}, FileSharing::DenyAll);
      const std::vector<uint8_t> image(512, 'A');
      first.BlockWrite(f, image.data(), 512, nullptr);
    } else {
      fs::create_symlink("disk.img", swap);
      f = first.Open("_Temp.%_%", 1, FileAccess::ReadOnly, FileSharing::DenyAll);
    }
    ASSERT_NE(f, 0);
    first.Close(f);
    ASSERT_EQ(first.TakeIoResult(), 0);
    const std::string image = Contents(swap);

    HostFiles second(dir_);
    const FileHandle g =
        c.create ? second.Create("_TEMP.%_%", 1, {}, FileSharing::DenyAll)
                 : second.Open("_TEMP.%_%", 1, FileAccess::ReadOnly, FileSharing::DenyAll);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(second.TakeIoResult(), dos::LockViolation);
    EXPECT_EQ(Contents(swap), image);
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(swap)), c.held == Held::ReadThroughLink);
  }
}

// The hold outlives the closes of the file: the run opens its swap file
// again for each target and may make it anew, and its own hold never stands
// in its way. An open that asks for no hold (a reader of the image) is not
// refused. The hold ends with the services.
TEST_F(HostFilesTest, AHoldLastsUntilTheRunEnds) {
  const std::vector<uint8_t> image(512, 'B');
  HostFiles second(dir_);
  {
    HostFiles first(dir_);
    FileHandle f = first.Create("_Temp.%_%", 1, {}, FileSharing::DenyAll);
    ASSERT_NE(f, 0);
    first.Close(f);
    for (int target = 1; target <= 2; ++target) {
      FileHandle r = first.Open("_Temp.%_%", 1, FileAccess::ReadOnly, FileSharing::DenyAll);
      ASSERT_NE(r, 0) << target;
      first.Close(r);
    }
    f = first.Create("_Temp.%_%", 1, {}, FileSharing::DenyAll);
    ASSERT_NE(f, 0);
    first.BlockWrite(f, image.data(), 512, nullptr);
    first.Close(f);
    EXPECT_EQ(first.TakeIoResult(), 0);

    EXPECT_EQ(second.Open("_Temp.%_%", 1, FileAccess::ReadOnly, FileSharing::DenyAll), 0);
    EXPECT_EQ(second.TakeIoResult(), dos::LockViolation);
    FileHandle reader = second.Open("_Temp.%_%", 1, FileAccess::ReadOnly);
    ASSERT_NE(reader, 0);
    std::vector<uint8_t> read(512);
    second.BlockRead(reader, read.data(), 512, nullptr);
    EXPECT_EQ(read, image);
    second.Close(reader);
  }
  FileHandle g = second.Create("_Temp.%_%", 1, {}, FileSharing::DenyAll);
  EXPECT_NE(g, 0);
  EXPECT_EQ(second.TakeIoResult(), 0);
  EXPECT_EQ(fs::file_size(dir_ / "_Temp.%_%"), 0u);
}

// Records land at the place a seek names, whatever went before; a file
// opened for reading cannot be written, and one without any write permission
// cannot be opened for writing, even by root.
TEST_F(HostFilesTest, SeekPlacesRecordsAndAccessModesHold) {
  HostFiles files(dir_);
  FileHandle f = files.Create("swap", 1);
  ASSERT_NE(f, 0);
  const std::vector<uint8_t> second(512, 'B'), first(512, 'A');
  files.Seek(f, 512);
  files.BlockWrite(f, second.data(), 512, nullptr);
  files.Seek(f, 0);
  files.BlockWrite(f, first.data(), 512, nullptr);
  EXPECT_EQ(files.TakeIoResult(), 0);
  files.Close(f);
  EXPECT_EQ(Contents(dir_ / "swap"), std::string(512, 'A') + std::string(512, 'B'));

  FileHandle r = files.Open("swap", 1, FileAccess::ReadOnly);
  ASSERT_NE(r, 0);
  std::vector<uint8_t> buffer(512);
  files.Seek(r, 512);
  files.BlockRead(r, buffer.data(), 512, nullptr);
  EXPECT_EQ(buffer, second);
  files.BlockWrite(r, first.data(), 512, nullptr);
  EXPECT_NE(files.TakeIoResult(), 0);
  files.Seek(r, 0, SeekOrigin::End);
  uint16_t moved = 99;
  files.BlockRead(r, buffer.data(), 512, &moved);
  EXPECT_EQ(moved, 0) << "the end of the file";
  files.Close(r);

  fs::permissions(dir_ / "swap", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(files.Open("swap", 1, FileAccess::ReadWrite), 0);
  EXPECT_EQ(files.TakeIoResult(), dos::AccessDenied);
  EXPECT_NE(files.Open("swap", 1, FileAccess::ReadOnly), 0);
}

// Records go at the end of the file, which is made with mode 0644 when
// missing. A record that meets a file-size limit part way, as a full file
// system stops it, is taken back, and so is nothing when none of it went in:
// the file ends as it did, and a later record starts a line of its own.
TEST_F(HostFilesTest, AppendedRecordsGoInWholeOrNotAtAll) {
  HostFiles files(dir_);
  ASSERT_EQ(files.AppendRecord("log", "first\n"), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(fs::status(dir_ / "log").permissions(), static_cast<fs::perms>(0644 & ~mask));
  const std::string kept = "first\n" + std::string(13, 'x') + "\n";  // 20 bytes
  ASSERT_EQ(files.AppendRecord("log", kept.substr(6)), 0);
  ASSERT_EQ(Contents(dir_ / "log"), kept);

  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &previous);
  const std::string record = std::string(9, 'r') + "\n";
  for (rlim_t limit : {rlim_t{24}, rlim_t{20}}) {  // room for 4 bytes of it, for none
    struct rlimit small = old;
    small.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const uint16_t result = files.AppendRecord("log", record);
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(result, dos::WriteFailed) << limit;
    EXPECT_EQ(Contents(dir_ / "log"), kept) << limit;
  }
  ::sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(files.AppendRecord("LOG", "last\n"), 0) << "the name matches in either case";
  EXPECT_EQ(Contents(dir_ / "log"), kept + "last\n");
}

// An append that cannot open its file gives the DOS error and makes
// nothing; a file without any write permission is refused, even by root.
TEST_F(HostFilesTest, AppendsThatCannotOpenGiveTheDosErrors) {
  Put("locked", 3);
  fs::permissions(dir_ / "locked", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(dir_ / "SUB");
  HostFiles files(dir_);
  struct Case {
    const char* name;
    uint16_t result;
  };
  for (const Case& c : std::vector<Case>{{"NODIR/log", dos::PathNotFound},
                                         {"locked/log", dos::PathNotFound},
                                         {"locked", dos::AccessDenied},
                                         {"SUB", dos::AccessDenied}}) {
    EXPECT_EQ(files.AppendRecord(c.name, "line\n"), c.result) << c.name;
  }
  EXPECT_EQ(Contents(dir_ / "locked"), "xxx");
  EXPECT_FALSE(fs::exists(dir_ / "NODIR"));
}

}  // namespace
}  // namespace tamsel
