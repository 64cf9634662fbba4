/*
 * Settles the program directory, returns the globals to their starting values and runs the start
 * routine with its helpers installed around it. runProgram passes its directory on unchecked, so
 * checkedProgramDirectory has to come first.
 */
#include "shell/Startup.h"

#include <cstring>
#include <filesystem>

#include "inventory/UsageReferences.h"
#include "platform/zApp.h"
#include "sales/CustomerUsage.h"
#include "service/ServiceReferences.h"
#include "services/RecordFileUiImpl.h"
#include "shell/AppMain.h"
#include "shell/FatalReport.h"
#include "shell/StartupChecks.h"
#include "storage/Env.h"
#include "storage/FileServices.h"
#include "storage/Journal.h"
#include "storage/RecordFileUi.h"
#include "storage/TConfig.h"
#include "storage/TDataPaths.h"
#include "storage/TUser.h"

std::optional<std::string> checkedProgramDirectory(const std::string& given, std::string* error) {
    std::error_code ignored;
    std::filesystem::path path = given;
    if (given.empty())
        path = std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
    // Normalizing works on the text alone and keeps a final slash, which the loop below removes:
    // "/srv/app/../data/" ends as "/srv/data". A bare "/" stays.
    std::string dir = std::filesystem::absolute(path, ignored).lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    // A path exactly as long as the field is refused too, because the last byte is needed for the
    // terminating zero.
    if (dir.size() >= sizeof pathRecord->programDirectory) {
        // A shorter cut would name another directory, where the data would then go.
        if (error)
            *error = "the program directory path is longer than " +
                     std::to_string(sizeof pathRecord->programDirectory - 1) + " characters";
        return std::nullopt;
    }
    return dir;
}

void resetProgramState() {
    std::memset(configRecord, 0, sizeof *configRecord);
    std::memset(pathRecord, 0, sizeof *pathRecord);
    std::memset(currentUser, 0, sizeof *currentUser);
    sharedMode = false;
    recalcRequested = false;
    currentHelpContext = 0;
    setRecordFileUi(nullptr);
    Env::install(nullptr);
    usage::clearScans();
    custusage::clear();
    journal::close();
}

int runProgram(Display& display, ResourceSet resources, const std::string& programDir) {
    int status = 0;
    {
        RecordFileUiImpl recordUi;
        ScopedRecordFileUi installed(recordUi);
        registerServiceAnswers();
        ScopedFatalReport fatal(display);
        zApp app(display, std::move(resources));
        app.setProgramDirectory(programDir);
        status = appMain(app);
    }
    return status;
}
