// The Linux drives, files, clock and machine against real image files that
// mkfs.fat, mformat and mcopy make in a temporary folder.
#include "linux/linux_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace tamsel {
namespace {

namespace fs = std::filesystem;

// The disk and file services alone, without a terminal.
using DiskOnlySystem = LinuxSystem;

class LinuxDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tamsel-drives-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static void Run(const std::string& command) {
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
  }

  // A freshly formatted image of `kilobytes`, by mformat, with files copied on.
  std::string Image(const std::string& name, int kilobytes, const std::vector<std::string>& files = {},
                    const std::string& label = "") {
    std::string path = Path(name);
    std::string labelOption = label.empty() ? "" : " -v " + label;
    Run("mformat -C -f " + std::to_string(kilobytes) + labelOption + " -i " + path + " ::");
    for (const std::string& file : files) {
      std::ofstream(Path(file)) << "contents of " << file << "\n";
      Run("mcopy -i " + path + " " + Path(file) + " ::/" + file);
    }
    return path;
  }

  std::vector<uint8_t> Bytes(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

TEST_F(LinuxDrives, DiskSizeOfImagesMadeByBothFormatters) {
  struct Case {
    int kilobytes;
    int32_t size;
  };
  for (const Case& c : std::vector<Case>{
           {360, 362496}, {720, 730112}, {1200, 1213952}, {1440, 1457664}, {2880, 2931712}}) {
    std::string k = std::to_string(c.kilobytes);
    std::string byMformat = Image("m" + k + ".img", c.kilobytes);
    std::string byMkfs = Path("k" + k + ".img");
    Run("mkfs.fat -C " + byMkfs + " " + k);
    for (const std::string& path : {byMformat, byMkfs}) {
      DiskOnlySystem sys({path, std::nullopt}, dir_);
      EXPECT_EQ(sys.DiskSize(1), c.size) << path;
      EXPECT_EQ(sys.DriveParameterBlock(1), 0) << path;
    }
  }
}

TEST_F(LinuxDrives, EmptyUnformattedAndMissingDrivesAreNotReady) {
  std::string blank = Path("blank.img");
  std::ofstream(blank, std::ios::binary) << std::string(737280, '\0');
  std::string empty = Path("empty.img");
  std::ofstream(empty, std::ios::binary).flush();
  struct Case {
    std::string path;
    uint16_t readError;
  };
  for (const Case& c : std::vector<Case>{{blank, 0},
                                         {empty, dos::DiskSectorNotFound},
                                         {Path("missing.img"), dos::DiskNotReady},
                                         {dir_.string(), dos::DiskNotReady}}) {
    DiskOnlySystem sys({c.path, std::nullopt}, dir_);
    EXPECT_EQ(sys.DiskSize(1), -1) << c.path;
    EXPECT_NE(sys.DriveParameterBlock(1), 0) << c.path;
    std::vector<uint8_t> buffer(SectorBytes, 0xEE);
    EXPECT_EQ(sys.AbsoluteDiskRead(0, 1, 0, buffer.data()), c.readError) << c.path;
    EXPECT_NE(sys.FindFirst("A:\\*.*", dos::AnyEntry).error, 0) << c.path;
  }
}

TEST_F(LinuxDrives, AnEmptyDriveTellsWhy) {
  const std::string image = Image("master.img", 1440);
  const std::string fifo = Path("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string paths;  // the drive's list
    int confirmations;  // Ok answered at prompts before the drive is tried
    EmptyDriveReason reason;
    std::string path;
  };
  const std::vector<Case> cases = {
      {Path("mastr.img"), 0, EmptyDriveReason::NoSuchPath, Path("mastr.img")},
      {Path("missing/master.img"), 0, EmptyDriveReason::NoSuchPath, Path("missing/master.img")},
      {dir_.string(), 0, EmptyDriveReason::NotADiskette, dir_.string()},
      {fifo, 0, EmptyDriveReason::NotADiskette, fifo},
      {"/dev/null", 0, EmptyDriveReason::NotADiskette, "/dev/null"},
      // A list starts empty, and is empty again once used up.
      {image + ":" + image, 0, EmptyDriveReason::NoDiskette, ""},
      {image + ":" + image, 3, EmptyDriveReason::NoDiskette, ""},
      {image, 0, EmptyDriveReason::None, ""},
      {image + ":" + image, 1, EmptyDriveReason::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paths + " after " + std::to_string(c.confirmations) + " Ok");
    DiskOnlySystem sys({c.paths, std::nullopt}, dir_);
    for (int i = 0; i < c.confirmations; ++i) sys.NewDisketteConfirmed(1);
    sys.DriveParameterBlock(1);
    const EmptyDrive why = sys.WhyDriveEmpty(1);
    EXPECT_EQ(why.reason, c.reason);
    EXPECT_EQ(why.path, c.path);
  }
}

TEST_F(LinuxDrives, AFailedOperationKeepsTheSystemsReasonUntilTheNextOne) {
  const std::string target = Image("t1.img", 1440);
  DiskOnlySystem sys({target, std::nullopt}, dir_);
  std::vector<uint8_t> sector(SectorBytes, 0xA5);
  ASSERT_EQ(sys.AbsoluteDiskWrite(0, 1, 0, sector.data()), 0);
  EXPECT_EQ(sys.LastSystemError().code, 0);

  // The target image removed while it is written.
  fs::remove(target);
  EXPECT_EQ(sys.AbsoluteDiskWrite(0, 1, 1, sector.data()), dos::DiskNotReady);
  SystemError e = sys.LastSystemError();
  EXPECT_EQ(e.code, ENOENT);
  EXPECT_EQ(e.name, target);
  EXPECT_EQ(e.reason, "No such file or directory");
  sys.TakeIoResult();
  EXPECT_EQ(sys.LastSystemError().code, ENOENT) << "kept while nothing else is done";

  // A file created in a folder that does not exist, by the name given.
  EXPECT_EQ(sys.FileCreate("nowhere\\_Temp.%_%", 1), 0);
  EXPECT_NE(sys.TakeIoResult(), 0);
  e = sys.LastSystemError();
  EXPECT_EQ(e.code, ENOENT);
  EXPECT_EQ(e.name, "nowhere\\_Temp.%_%");

  // The next operation that goes well forgets it.
  const FileHandle file = sys.FileCreate("_Temp.%_%", 1);
  ASSERT_NE(file, 0);
  EXPECT_EQ(sys.LastSystemError().code, 0);
  sys.FileClose(file);
}

TEST_F(LinuxDrives, SectorsMoveAtTheirOffsets) {
  std::string master = Image("master.img", 1440, {"README.TXT"});
  std::string target = Image("target.img", 1440);
  DiskOnlySystem sys({master, target}, dir_);
  std::vector<uint8_t> image = Bytes(master);

  std::vector<uint8_t> buffer(120 * SectorBytes);
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 120, 120, buffer.data()), 0);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), image.begin() + 120 * SectorBytes));

  // The whole master, chunk by chunk, onto the target: byte-identical.
  for (uint16_t first = 0; first < 2880; first += 120) {
    ASSERT_EQ(sys.AbsoluteDiskRead(0, 120, first, buffer.data()), 0);
    ASSERT_EQ(sys.AbsoluteDiskWrite(1, 120, first, buffer.data()), 0);
  }
  EXPECT_EQ(Bytes(target), image);
  EXPECT_EQ(sys.FindFirst("B:\\*.*", dos::AnyFileNoLabel).error, 0);
}

TEST_F(LinuxDrives, WritesThatCannotLandChangeNothing) {
  std::string small = Image("small.img", 720);
  std::string readOnly = Image("readonly.img", 1440);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  std::vector<uint8_t> smallBefore = Bytes(small);
  std::vector<uint8_t> readOnlyBefore = Bytes(readOnly);

  DiskOnlySystem sys({small, readOnly}, dir_);
  std::vector<uint8_t> buffer(120 * SectorBytes, 0x5A);
  // A range running past the end of a short image: an image never grows.
  EXPECT_EQ(sys.AbsoluteDiskWrite(0, 120, 1440, buffer.data()), dos::DiskSectorNotFound);
  EXPECT_EQ(sys.AbsoluteDiskWrite(0, 120, 1380, buffer.data()), dos::DiskSectorNotFound);
  EXPECT_EQ(sys.AbsoluteDiskWrite(1, 120, 0, buffer.data()), dos::DiskWriteProtected);
  EXPECT_EQ(Bytes(small), smallBefore);
  EXPECT_EQ(Bytes(readOnly), readOnlyBefore);
  // Reading a read-only image is fine.
  EXPECT_EQ(sys.AbsoluteDiskRead(1, 120, 0, buffer.data()), 0);

  DiskOnlySystem missing({Path("nothing.img"), std::nullopt}, dir_);
  EXPECT_EQ(missing.AbsoluteDiskWrite(0, 1, 0, buffer.data()), dos::DiskNotReady);
  EXPECT_FALSE(fs::exists(Path("nothing.img")));
}

TEST_F(LinuxDrives, AReadPastTheEndKeepsTheSectorsBeforeIt) {
  std::string small = Image("small.img", 720);
  std::vector<uint8_t> image = Bytes(small);
  DiskOnlySystem sys({small, std::nullopt}, dir_);
  std::vector<uint8_t> buffer(120 * SectorBytes, 0xEE);
  // Sectors 1380 to 1499: 60 exist, 60 lie beyond the end.
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 120, 1380, buffer.data()), dos::DiskSectorNotFound);
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 60 * SectorBytes,
                         image.begin() + 1380 * SectorBytes));
  EXPECT_TRUE(std::all_of(buffer.begin() + 60 * SectorBytes, buffer.end(),
                          [](uint8_t b) { return b == 0; }));
}

TEST_F(LinuxDrives, FindFirstOnADriveSeesFilesButNotTheLabel) {
  std::string withFiles = Image("files.img", 1440, {"DATA.BIN", "NOTES"}, "MASTER");
  std::string labelOnly = Image("label.img", 1440, {}, "BLANK");
  std::string fresh = Image("fresh.img", 720);
  DiskOnlySystem sys({labelOnly, withFiles}, dir_);
  EXPECT_NE(sys.FindFirst("A:\\*.*", dos::AnyFileNoLabel).error, 0);
  EXPECT_EQ(sys.FindFirst("A:\\*.*", dos::AnyEntry).error, 0);
  FindResult found = sys.FindFirst("B:\\*.*", dos::AnyFileNoLabel);
  EXPECT_EQ(found.error, 0);
  EXPECT_EQ(found.size, static_cast<int32_t>(fs::file_size(Path("DATA.BIN"))));
  EXPECT_EQ(sys.FindFirst("B:\\NOTES", dos::AnyFileNoLabel).error, 0);  // no extension
  EXPECT_NE(sys.FindFirst("B:\\*.TXT", dos::AnyFileNoLabel).error, 0);
  DiskOnlySystem freshDrive({fresh, std::nullopt}, dir_);
  EXPECT_NE(freshDrive.FindFirst("A:\\*.*", dos::AnyEntry).error, 0);
}

TEST_F(LinuxDrives, AStackOfImagesFeedsTheDriveAtEachConfirmation) {
  std::string master = Image("master.img", 1440);
  std::string blank1 = Image("blank1.img", 720);
  std::string blank2 = Image("blank2.img", 360);
  DiskOnlySystem sys({master + ":" + blank1 + ":" + blank2, std::nullopt}, dir_);
  EXPECT_EQ(sys.DiskSize(1), -1);  // empty until the first diskette goes in
  EXPECT_EQ(sys.DriveMediumName(1), "");
  struct Step {
    int32_t size;
    std::string name;
  };
  for (const Step& step : std::vector<Step>{
           {1457664, master}, {730112, blank1}, {362496, blank2}, {-1, ""}, {-1, ""}}) {
    sys.NewDisketteConfirmed(1);
    EXPECT_EQ(sys.DiskSize(1), step.size);
    EXPECT_EQ(sys.DriveMediumName(1), step.name);
  }
}

TEST_F(LinuxDrives, OnePathHoldsWhateverIsThereWhenUsed) {
  std::string path = Path("drive.img");
  DiskOnlySystem sys({path, std::nullopt}, dir_);
  EXPECT_EQ(sys.DiskSize(1), -1);
  Image("drive.img", 720);
  EXPECT_EQ(sys.DiskSize(1), 730112);
  sys.NewDisketteConfirmed(1);
  fs::remove(path);
  Image("drive.img", 1440);
  EXPECT_EQ(sys.DiskSize(1), 1457664);
}

TEST_F(LinuxDrives, OneDriveServesBothLetters) {
  std::string a = Image("a.img", 720);
  std::string b = Image("b.img", 1440);
  DiskOnlySystem two({a, b}, dir_);
  EXPECT_TRUE(two.TwoDrives());
  EXPECT_EQ(two.EquipmentList() >> 6 & 3, 1);
  EXPECT_EQ(two.EquipmentList() >> 4 & 3, 2);  // 80x25 colour
  EXPECT_EQ(two.DiskSize(2), 1457664);
  if (!fs::exists(DefaultDrivePath(2))) {
    DiskOnlySystem one({a, std::nullopt}, dir_);
    EXPECT_FALSE(one.TwoDrives());
    EXPECT_EQ(one.EquipmentList() >> 6 & 3, 0);
    EXPECT_EQ(one.DiskSize(2), 730112);  // B: is the same drive as A:
    one.SetSingleFloppyDrive(1);
    EXPECT_EQ(one.SingleFloppyDrive(), 1);
  }
  EXPECT_EQ(two.DiskSize(3), -1);
  std::vector<uint8_t> buffer(SectorBytes);
  EXPECT_NE(two.AbsoluteDiskRead(2, 1, 0, buffer.data()), 0);
}

// A block device over an image file, where the machine lets the test make
// one; detached again at the end.
class LoopDevice {
 public:
  explicit LoopDevice(const std::string& image) {
    FILE* out = ::popen(("losetup -f --show " + image + " 2>/dev/null").c_str(), "r");
    if (out == nullptr) return;
    char line[256] = {};
    if (std::fgets(line, sizeof line, out) != nullptr) device_ = line;
    if (::pclose(out) != 0) device_.clear();
    while (!device_.empty() && (device_.back() == '\n' || device_.back() == ' ')) {
      device_.pop_back();
    }
  }
  ~LoopDevice() {
    if (device_.empty()) return;
    // A loop device that cannot be detached is left to the system: a
    // destructor has no one to tell.
    const std::string detach = "losetup -d " + device_ + " 2>/dev/null";
    [[maybe_unused]] const int status = std::system(detach.c_str());
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;
  const std::string& Device() const { return device_; }

 private:
  std::string device_;
};

TEST_F(LinuxDrives, BlockDevicesAreReadAndWrittenPastTheCache) {
  std::string master = Image("master.img", 720, {"README.TXT"});
  std::string target = Image("target.img", 720);
  LoopDevice source(master);
  LoopDevice drive(target);
  if (source.Device().empty() || drive.Device().empty()) GTEST_SKIP() << "no loop devices";

  DiskOnlySystem sys({source.Device(), drive.Device()}, dir_);
  EXPECT_EQ(sys.DiskSize(1), 730112);
  EXPECT_EQ(sys.FindFirst("A:\\*.*", dos::AnyFileNoLabel).error, 0);
  std::vector<uint8_t> buffer(120 * SectorBytes);
  for (uint16_t first = 0; first < 1440; first += 120) {
    ASSERT_EQ(sys.AbsoluteDiskRead(0, 120, first, buffer.data()), 0);
    ASSERT_EQ(sys.AbsoluteDiskWrite(1, 120, first, buffer.data()), 0);
  }
  // Every write is on the medium once the reset ends the pass.
  EXPECT_EQ(sys.DiskReset(1), 0);
  EXPECT_EQ(Bytes(target), Bytes(master));
  // Sectors past the end of the device.
  EXPECT_EQ(sys.AbsoluteDiskWrite(1, 120, 1380, buffer.data()), dos::DiskSectorNotFound);
  EXPECT_EQ(sys.AbsoluteDiskRead(1, 120, 1380, buffer.data()), dos::DiskSectorNotFound);
  // While a pass writes, the drive holds the device exclusively.
  EXPECT_LT(::open(drive.Device().c_str(), O_RDONLY | O_EXCL), 0);
  EXPECT_EQ(sys.DiskReset(1), 0);

  // A device that someone else holds (as a mounted file system does) is
  // never written: the user is told it is write-protected.
  int holder = ::open(drive.Device().c_str(), O_RDONLY | O_EXCL);
  ASSERT_GE(holder, 0);
  std::vector<uint8_t> zeros(SectorBytes, 0);
  EXPECT_EQ(sys.AbsoluteDiskWrite(1, 1, 0, zeros.data()), dos::DiskWriteProtected);
  ::close(holder);
  EXPECT_EQ(sys.DiskSize(2), 730112);

  // The system's cache holds the device's first sector, read the ordinary
  // way by someone who keeps the device open (the cache goes with the last
  // close); then another diskette's first sector (here: a blank one) takes
  // its place underneath. The drive must see the new diskette, not the cache.
  int cached = ::open(drive.Device().c_str(), O_RDONLY);
  ASSERT_GE(cached, 0);
  std::vector<uint8_t> sector(SectorBytes);
  ASSERT_EQ(::pread(cached, sector.data(), SectorBytes, 0), SectorBytes);
  int file = ::open(target.c_str(), O_WRONLY);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::pwrite(file, zeros.data(), SectorBytes, 0), SectorBytes);
  ASSERT_EQ(::fsync(file), 0);
  ::close(file);
  ASSERT_EQ(::pread(cached, sector.data(), SectorBytes, 0), SectorBytes);
  const bool stale = sector[11] != 0 || sector[12] != 0;
  const int32_t size = sys.DiskSize(2);
  ::close(cached);
  if (!stale) GTEST_SKIP() << "this system keeps no cache of the device";
  EXPECT_EQ(size, -1);
}

TEST(DriveSetupProblem, TellsHowToSetAMissingDrive) {
  DriveSetup none;
  DriveSetup both{std::string("a.img"), std::string("b.img")};
  for (char letter : {'A', 'b'}) {
    EXPECT_EQ(DriveSetupProblem(letter, both), "") << letter;
    uint8_t number = letter == 'A' ? 1 : 2;
    if (fs::exists(DefaultDrivePath(number))) continue;
    std::string problem = DriveSetupProblem(letter, none);
    std::string variable = number == 1 ? "TAMSEL_DRIVE_A" : "TAMSEL_DRIVE_B";
    EXPECT_NE(problem.find(variable), std::string::npos) << problem;
    EXPECT_NE(problem.find(DefaultDrivePath(number)), std::string::npos) << problem;
  }
  EXPECT_EQ(DriveSetupProblem('C', none), "");
  if (!fs::exists(DefaultDrivePath(1))) {
    // B: set does not make A: usable.
    EXPECT_NE(DriveSetupProblem('A', DriveSetup{std::nullopt, std::string("b.img")}), "");
  }
  if (!fs::exists(DefaultDrivePath(2))) {
    // With one drive B: is the same drive as A:: usable when A: is.
    EXPECT_EQ(DriveSetupProblem('B', DriveSetup{std::string("a.img"), std::nullopt}), "");
  }
}

// A drive's list that leads to the swap file, written in any way, is refused
// before the start; the message names the variable in one line. A link of
// the swap file's name to the master is no swap file of its own: a source
// read replaces it.
TEST_F(LinuxDrives, ADriveListThatNamesTheSwapFileIsRefused) {
  enum class Swap { None, File, LinkToMaster };
  struct Case {
    Swap swap;
    std::string driveA;  // empty: not set
    std::string driveB;
    const char* refused;  // the variable named, or nullptr
  };
  const std::string swap = "_Temp.%_%";
  const Case cases[] = {
      {Swap::None, swap, "", "TAMSEL_DRIVE_A"},
      {Swap::None, "master.img:" + swap + ":copy.img", "", "TAMSEL_DRIVE_A"},
      {Swap::None, "./" + swap, "", "TAMSEL_DRIVE_A"},
      {Swap::None, Path(swap), "", "TAMSEL_DRIVE_A"},
      {Swap::None, "sub/../" + swap, "", "TAMSEL_DRIVE_A"},
      {Swap::None, "alias/" + swap, "", "TAMSEL_DRIVE_A"},
      {Swap::None, "_TEMP.%_%", "", "TAMSEL_DRIVE_A"},
      {Swap::None, "later.img", "", "TAMSEL_DRIVE_A"},
      {Swap::None, "master.img", "copy.img:" + swap, "TAMSEL_DRIVE_B"},
      {Swap::File, "link.img", "", "TAMSEL_DRIVE_A"},
      {Swap::File, "hard.img", "", "TAMSEL_DRIVE_A"},
      {Swap::File, "master.img:copy.img", "", nullptr},
      {Swap::None, "master.img::copy.img", "copy.img", nullptr},
      {Swap::None, "sub/" + swap, "", nullptr},
      {Swap::None, swap + ".img", "", nullptr},
      {Swap::None, "", "", nullptr},
      {Swap::LinkToMaster, "master.img:copy.img", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driveA + " / " + c.driveB);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    for (const char* name : {"master.img", "copy.img"}) std::ofstream(Path(name)) << name;
    fs::create_directory(Path("sub"));
    fs::create_directory_symlink(dir_, Path("alias"));
    fs::create_symlink(swap, Path("later.img"));  // the swap file is made later
    if (c.swap == Swap::File) {
      std::ofstream(Path(swap)) << "image";
      fs::create_symlink(swap, Path("link.img"));
      fs::create_hard_link(Path(swap), Path("hard.img"));
    } else if (c.swap == Swap::LinkToMaster) {
      fs::create_symlink("master.img", Path(swap));
    }
    auto variable = [](const std::string& value) {
      return value.empty() ? std::nullopt : std::optional<std::string>(value);
    };
    const std::string problem =
        SwapFileDriveProblem(swap, dir_, DriveSetup{variable(c.driveA), variable(c.driveB)});
    if (c.refused == nullptr) {
      EXPECT_EQ(problem, "");
      continue;
    }
    EXPECT_NE(problem.find(c.refused), std::string::npos) << problem;
    EXPECT_NE(problem.find("cannot be a diskette"), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), problem.size() - 1) << "one line: " << problem;
  }
}

// A gang that would write the master, the swap file or one diskette twice
// at once is refused before the start, in one line that says why.
TEST_F(LinuxDrives, AGangThatNamesTheSourceTheSwapFileOrOneDriveTwiceIsRefused) {
  struct Case {
    char source;
    std::string driveA, driveB, gang;
    const char* refused;  // words of the message, or nullptr
  };
  const std::string swap = "_Temp.%_%";
  const Case cases[] = {
      {'A', "master.img", "", "t1.img,t2.img:t3.img", nullptr},
      {'A', "master.img", "", "t1.img", nullptr},
      {'A', "master.img", "", "t1.img,master.img", "names the source drive A:"},
      {'A', "master.img", "", "t1.img,./sub/../master.img", "names the source drive A:"},
      {'A', "master.img", "", "link.img", "names the source drive A:"},
      {'A', "master.img", "", "hard.img", "names the source drive A:"},
      {'A', "master.img:t1.img", "", "t1.img", "names the source drive A:"},
      {'B', "t1.img", "b.img", "b.img,t2.img", "names the source drive B:"},
      {'B', "t1.img", "b.img", "t1.img,t2.img", nullptr},
      {'A', "master.img", "", "t1.img,t1.img", "names one drive twice"},
      {'A', "master.img", "", "t1.img:t3.img,t2.img:t3.img", "names one drive twice"},
      {'A', "master.img", "", "t1.img,alias/t1.img", "names one drive twice"},
      {'A', "master.img", "", "t1.img," + swap, "names the swap file"},
      {'A', "master.img", "", "t1.img:_TEMP.%_%", "names the swap file"},
      {'A', "master.img", "", "t1.img,,t2.img", "without a path"},
      {'A', "master.img", "", "t1.img:", "without a path"},
      {'A', "master.img", "", "a,b,c,d,e,f,g,h,i", "at most 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.source) + " " + c.driveA + " / " + c.driveB + " / " + c.gang);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    for (const char* name : {"master.img", "t1.img", "t2.img", "t3.img", "b.img"}) {
      std::ofstream(Path(name)) << name;
    }
    fs::create_directory(Path("sub"));
    fs::create_directory_symlink(dir_, Path("alias"));
    fs::create_symlink("master.img", Path("link.img"));
    fs::create_hard_link(Path("master.img"), Path("hard.img"));
    auto variable = [](const std::string& value) {
      return value.empty() ? std::nullopt : std::optional<std::string>(value);
    };
    const std::string problem = GangSetupProblem(
        c.source, swap, dir_, DriveSetup{variable(c.driveA), variable(c.driveB), c.gang});
    if (c.refused == nullptr) {
      EXPECT_EQ(problem, "");
      continue;
    }
    EXPECT_NE(problem.find("TAMSEL_GANG"), std::string::npos) << problem;
    EXPECT_NE(problem.find(c.refused), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), problem.size() - 1) << "one line: " << problem;
  }
  EXPECT_EQ(GangSetupProblem('A', swap, dir_, DriveSetup{std::string("master.img"), std::nullopt}),
            "")
      << "no gang, nothing to refuse";
}

// The gang's drives follow A: and B:, each keeping the system's reason for
// its own failures, and two of them can be written at the same time from
// two threads, each getting exactly its own bytes.
TEST_F(LinuxDrives, GangDrivesAreDrivesOfTheirOwnWithTheirOwnReasons) {
  const std::string master = Image("master.img", 1440, {"README.TXT"});
  const std::string t1 = Image("t1.img", 1440);
  const std::string t2 = Image("t2.img", 1440);
  const std::string missing = Path("missing.img");
  DiskOnlySystem sys({master, std::nullopt, t1 + "," + t2 + "," + missing}, dir_);
  ASSERT_EQ(sys.GangDriveCount(), 3);
  EXPECT_EQ(sys.DriveMediumName(GangFirstDrive), t1);
  EXPECT_EQ(sys.DriveMediumName(GangFirstDrive + 2), missing);
  EXPECT_EQ(sys.Backing(GangFirstDrive + 3), nullptr);
  EXPECT_EQ(sys.DiskSize(GangFirstDrive + 1), sys.DiskSize(1));

  std::vector<uint8_t> sector(SectorBytes, 0x11);
  EXPECT_EQ(sys.AbsoluteDiskWrite(GangFirstDrive + 1, 1, 0, sector.data()), dos::DiskNotReady);
  EXPECT_EQ(sys.GangDriveError(GangFirstDrive + 2).code, ENOENT);
  EXPECT_EQ(sys.GangDriveError(GangFirstDrive + 2).name, missing);
  EXPECT_EQ(sys.GangDriveError(GangFirstDrive).code, 0) << "another gang drive's reason";
  EXPECT_EQ(sys.LastSystemError().code, 0) << "the gang's reasons are not the system's";

  const std::vector<uint8_t> image = Bytes(master);
  auto copy = [&](uint8_t unit, uint8_t fill) {
    std::vector<uint8_t> chunk(120 * SectorBytes);
    for (uint16_t first = 0; first < 2880; first += 120) {
      std::copy_n(image.begin() + first * SectorBytes, chunk.size(), chunk.begin());
      chunk[0] ^= fill;  // each drive gets bytes of its own
      if (sys.AbsoluteDiskWrite(unit, 120, first, chunk.data()) != 0) return false;
    }
    return sys.DiskReset(unit) == 0;
  };
  bool one = false, two = false;
  std::thread first([&] { one = copy(GangFirstDrive - 1, 0x01); });
  std::thread second([&] { two = copy(GangFirstDrive, 0x02); });
  first.join();
  second.join();
  EXPECT_TRUE(one);
  EXPECT_TRUE(two);
  for (const auto& [path, fill] : {std::pair{t1, 0x01}, std::pair{t2, 0x02}}) {
    std::vector<uint8_t> expected = image;
    for (size_t at = 0; at < expected.size(); at += 120 * SectorBytes) expected[at] ^= fill;
    EXPECT_EQ(Bytes(path), expected) << path;
  }
}

TEST_F(LinuxDrives, HostFilesLiveInTheGivenFolder) {
  DiskOnlySystem sys({Path("a.img"), std::nullopt}, dir_);
  std::ofstream(Path("README")) << "x";
  EXPECT_EQ(sys.FindFirst("*.*", dos::AnyFileNoLabel).error, 0);
  FileHandle f = sys.FileCreate("_Temp.%_%", 1);
  ASSERT_NE(f, 0);
  std::vector<uint8_t> data(1000, 3);
  sys.BlockWrite(f, data.data(), 1000, nullptr);
  sys.FileClose(f);
  EXPECT_EQ(sys.TakeIoResult(), 0);
  EXPECT_EQ(fs::file_size(Path("_Temp.%_%")), 1000u);
  EXPECT_EQ(sys.FindFirst("_TEMP.%_%", dos::AnyFileNoLabel).size, 1000);
  EXPECT_EQ(sys.FileOpen("WQ.INI", 103, FileAccess::ReadWrite), 0);
  EXPECT_EQ(sys.TakeIoResult(), dos::FileNotFound);
}

// A pass keeps the image open from one chunk to the next, but a path that
// comes to name another file (a diskette changed behind the program's back)
// or nothing at all is never written through the old one.
TEST_F(LinuxDrives, APassWritesOnlyToTheFileThePathNames) {
  Image("first.img", 1440);
  const auto blank = Bytes(Path("first.img"));
  fs::copy_file(Path("first.img"), Path("second.img"));
  DiskOnlySystem sys({Path("target.img"), std::nullopt}, dir_);
  fs::copy_file(Path("first.img"), Path("target.img"));
  std::vector<uint8_t> chunk(120 * SectorBytes, 0xAB);
  ASSERT_EQ(sys.AbsoluteDiskWrite(0, 120, 120, chunk.data()), 0);
  fs::rename(Path("target.img"), Path("moved.img"));
  EXPECT_EQ(sys.AbsoluteDiskWrite(0, 120, 240, chunk.data()), dos::DiskNotReady);
  fs::copy_file(Path("second.img"), Path("target.img"));
  ASSERT_EQ(sys.AbsoluteDiskWrite(0, 120, 360, chunk.data()), 0);
  EXPECT_EQ(sys.DiskReset(0), 0);

  auto expectChunks = [&](const std::string& file, std::vector<uint16_t> written) {
    const auto bytes = Bytes(Path(file));
    ASSERT_EQ(bytes.size(), blank.size());
    for (uint16_t first = 0; first < 2880; first += 120) {
      const bool wanted = std::find(written.begin(), written.end(), first) != written.end();
      const auto at = bytes.begin() + size_t{first} * SectorBytes;
      EXPECT_EQ(std::equal(at, at + chunk.size(), chunk.begin()), wanted) << file << " " << first;
    }
  };
  expectChunks("moved.img", {120});
  expectChunks("target.img", {360});
}

// The swap file is never made from a drive's diskette image, and a drive
// whose diskette is the open swap file is neither read nor written, so that
// the master cannot be emptied or copied onto itself.
TEST_F(LinuxDrives, TheSwapFileAndADrivesDisketteAreNeverTheSameFile) {
  Image("master.img", 1440, {"DATA.TXT"});
  const auto master = Bytes(Path("master.img"));
  fs::copy_file(Path("master.img"), Path("_Temp.%_%"));
  DiskOnlySystem sys({Path("_Temp.%_%") + ":" + Path("master.img"), std::nullopt}, dir_);
  sys.NewDisketteConfirmed(1);  // the drive holds the swap file's path
  EXPECT_EQ(sys.FileCreate("_Temp.%_%", 1), 0);
  EXPECT_EQ(sys.TakeIoResult(), dos::SharingViolation);
  EXPECT_EQ(Bytes(Path("_Temp.%_%")), master) << "the diskette image is not emptied";

  // A swap file opened for reading: the drive cannot use it as a diskette.
  FileHandle swap = sys.FileOpen("_Temp.%_%", 1, FileAccess::ReadOnly);
  ASSERT_NE(swap, 0);
  std::vector<uint8_t> chunk(512 * 120, 0xEE);
  EXPECT_EQ(sys.AbsoluteDiskWrite(0, 120, 0, chunk.data()), dos::SharingViolation);
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 120, 0, chunk.data()), dos::SharingViolation);
  EXPECT_EQ(Bytes(Path("_Temp.%_%")), master);
  sys.FileClose(swap);
  // The next diskette is another file: it is used as usual.
  sys.NewDisketteConfirmed(1);
  EXPECT_EQ(sys.AbsoluteDiskRead(0, 120, 0, chunk.data()), 0);
}

TEST(LinuxClock, GetTimeIsTheLocalTimeOfDay) {
  auto secondsOfDay = [] {
    time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  };
  DiskOnlySystem sys({std::string("a.img"), std::nullopt}, fs::temp_directory_path());
  for (int attempt = 0; attempt < 3; ++attempt) {
    int before = secondsOfDay();
    DosTime t = sys.GetTime();
    int after = secondsOfDay();
    if (after < before) continue;  // midnight passed in between
    int got = t.hours * 3600 + t.minutes * 60 + t.seconds;
    EXPECT_GE(got, before);
    EXPECT_LE(got, after);
    EXPECT_LT(t.hundredths, 100);
    return;
  }
}

// The offset from UTC follows the time zone, east ahead and west behind,
// with its minutes.
TEST(LinuxClock, TheUtcOffsetIsTheTimeZones) {
  const char* before = std::getenv("TZ");
  const std::string saved = before == nullptr ? "" : before;
  DiskOnlySystem sys({std::string("a.img"), std::nullopt}, fs::temp_directory_path());
  struct Case {
    const char* zone;  // POSIX TZ: the hours to add to the local time to get UTC
    int16_t minutes;
  };
  for (const Case& c : {Case{"UTC0", 0}, Case{"EAST-05:45", 345}, Case{"WEST+03:30", -210}}) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    EXPECT_EQ(sys.UtcOffsetMinutes(), c.minutes) << c.zone;
  }
  if (before == nullptr) {
    ::unsetenv("TZ");
  } else {
    ::setenv("TZ", saved.c_str(), 1);
  }
  ::tzset();
}

TEST(LinuxMachine, FiguresADosProgramCanWorkWith) {
  DiskOnlySystem sys({std::string("a.img"), std::nullopt}, fs::temp_directory_path());
  EXPECT_GT(sys.MaxAvail(), 61440 + 103 + 10000);  // the copy buffer, settings and reserve
  EXPECT_LE(sys.MaxAvail(), sys.MemAvail());
}

}  // namespace
}  // namespace tamsel
