// framework/core/GMessageIDs.h - the string IDs of the framework's messages.
#ifndef FRAMEWORK_CORE_GMESSAGEIDS_H
#define FRAMEWORK_CORE_GMESSAGEIDS_H

#include <cstdint>

/// The messages of the built-in table (GExceptionMessages.cpp) by name, for the throw sites and
/// the table alike. The numbers are what string files translate: they never change.
namespace GMessageID {

/// "General Exception"
constexpr int32_t cGeneralException = 2450;
/// "Out of memory"
constexpr int32_t cOutOfMemory = 2451;
/// "Invalid data to decode"
constexpr int32_t cInvalidDataToDecode = 2452;
/// "Unexpected end of data"
constexpr int32_t cUnexpectedEndOfData = 2453;
/// "Could not read data from file"
constexpr int32_t cCouldNotReadFile = 2454;
/// "Problem using the ZLib compression library"
constexpr int32_t cZLibProblem = 2455;
/// "A critical failure occurred in the JPEG library"
constexpr int32_t cJPEGLibraryFailure = 2456;
/// "Wrong or unknown PNG filter tag during decoding of an image"
constexpr int32_t cWrongPNGFilterTag = 2457;
/// "A critical failure occurred in the TIFF library"
constexpr int32_t cTIFFLibraryFailure = 2458;
/// "Action has been canceled"
constexpr int32_t cCanceled = 2459;
/// "Could not open file to stream to"
constexpr int32_t cCouldNotOpenFileToStream = 2460;
/// "A critical failure occurred in the Jasper library"
constexpr int32_t cJasperLibraryFailure = 2461;
/// "Invalid data to encode"
constexpr int32_t cInvalidDataToEncode = 2462;
/// "Incorrect key length for AES encryption or decryption"
constexpr int32_t cIncorrectAESKeyLength = 2463;
/// "Could not write data to file"
constexpr int32_t cCouldNotWriteFile = 2464;
/// "File directory full"
constexpr int32_t cDirectoryFull = 40000;
/// "Disk or volume full"
constexpr int32_t cDiskFull = 40001;
/// "Volume not found"
constexpr int32_t cVolumeNotFound = 40002;
/// "I/O error"
constexpr int32_t cIOError = 40003;
/// "Bad file name or volume name"
constexpr int32_t cBadFileOrVolumeName = 40004;
/// "File not open"
constexpr int32_t cFileNotOpen = 40005;
/// "Logical end-of-file reached"
constexpr int32_t cEndOfFile = 40006;
/// "Attempt to position mark before the start of the file"
constexpr int32_t cPositionBeforeStart = 40007;
/// "Memory full (open) or file won't fit (load)"
constexpr int32_t cMemoryFull = 40008;
/// "Too many files open"
constexpr int32_t cTooManyFilesOpen = 40009;
/// "File or directory not found or incomplete path name"
constexpr int32_t cNotFound = 40010;
/// "Volume is locked through hardware"
constexpr int32_t cVolumeLockedByHardware = 40011;
/// "File is locked"
constexpr int32_t cFileLocked = 40012;
/// "Volume is locked through software"
constexpr int32_t cVolumeLockedBySoftware = 40013;
/// "Directory is not empty (or: One or more files are open or File is busy )"
constexpr int32_t cDirectoryNotEmpty = 40014;
/// "Duplicate file name and version / Destination file already exists / File foun..."
constexpr int32_t cDuplicateName = 40015;
/// "File already open for writing"
constexpr int32_t cAlreadyOpenForWriting = 40016;
/// "Invalid value passed a parameter"
constexpr int32_t cInvalidParameter = 40017;
/// "Invalid reference number"
constexpr int32_t cInvalidReferenceNumber = 40018;
/// "Volume is offline"
constexpr int32_t cVolumeOffline = 40019;
/// "Attempt to open locked file for writing, permissions error"
constexpr int32_t cLockedFileForWriting = 40020;
/// "No such drive"
constexpr int32_t cNoSuchDrive = 40021;
/// "Not a Macintosh disk"
constexpr int32_t cNotAMacintoshDisk = 40022;
/// "Problem during rename"
constexpr int32_t cRenameProblem = 40023;
/// "read/write permission doesn't allow writing"
constexpr int32_t cWritingNotPermitted = 40024;
/// "Directory not found or incomplete pathname"
constexpr int32_t cDirectoryNotFound = 40025;
/// "Attempt to move"
constexpr int32_t cAttemptToMove = 40026;
/// "Volume does not support Desktop manager. Not an HFS volume."
constexpr int32_t cNoDesktopManager = 40027;
/// "non-hardware internal file system error"
constexpr int32_t cInternalFileSystemError = 40028;
/// "disk driver's hardware was disconnected"
constexpr int32_t cDiskDriverDisconnected = 40029;
/// "File ID not Found"
constexpr int32_t cFileIDNotFound = 40030;
/// "File ID already exists"
constexpr int32_t cFileIDExists = 40031;
/// "Specified file is a directory"
constexpr int32_t cIsADirectory = 40032;
/// "Files on different volumes"
constexpr int32_t cDifferentVolumes = 40033;
/// "Catalog has changed and catalog position may be invalid"
constexpr int32_t cCatalogChanged = 40034;
/// "can't exchange file with itself"
constexpr int32_t cExchangeWithItself = 40035;
/// "File's EOF, offset, mark or size is too large"
constexpr int32_t cPositionTooLarge = 40036;
/// "File or volume is too large for system"
constexpr int32_t cTooLargeForSystem = 40037;
/// "An FSRef parameter was invalid"
constexpr int32_t cInvalidFSRef = 40038;
/// "A supplied fork name was invalid (i.e., was syntactically illegal for the giv..."
constexpr int32_t cInvalidForkName = 40039;
/// "A non-optional buffer pointer was NULL"
constexpr int32_t cNullBuffer = 40040;
/// "A file reference number does not correspond to a fork opened with the FSOpenF..."
constexpr int32_t cNotAnOpenFork = 40041;
/// "A FSCatalogInfoBitmap or FSVolumeInfoBitmap has one or more reserved or undef..."
constexpr int32_t cReservedInfoBits = 40042;
/// "A FSCatalogInfo pointer is NULL"
constexpr int32_t cNullCatalogInfo = 40043;
/// "A parameter was expected to identify a folder, but it identified some other k..."
constexpr int32_t cNotAFolder = 40044;
/// "An attempt to specify a fork of a given file or directory, but that particula..."
constexpr int32_t cNoSuchFork = 40045;
/// "A file or fork name was too long"
constexpr int32_t cNameTooLong = 40046;
/// "A required file or fork name parameter was a NULL pointer, or the length of a..."
constexpr int32_t cMissingName = 40047;
/// "An attempt to create a fork, but that fork already exists"
constexpr int32_t cForkExists = 40048;
/// "The flags passed to FSOpenIterator are invalid"
constexpr int32_t cInvalidIteratorFlags = 40049;
/// "The value of an FSIterator parameter does not correspond to any currently ope..."
constexpr int32_t cInvalidIterator = 40050;
/// "The iterator flags or container of an FSIterator are not supported by that call"
constexpr int32_t cIteratorNotSupported = 40051;
/// "An unknown error has occurred"
constexpr int32_t cUnknownError = 40052;
/// "The item to be registered is not an application"
constexpr int32_t cNotAnApplication = 40053;
/// "Data of the desired type is not available"
constexpr int32_t cDataNotAvailable = 40054;
/// "No application in the Launch Services database matches the input criteria"
constexpr int32_t cNoMatchingApplication = 40055;
/// "Data is structured improperly"
constexpr int32_t cBadlyStructuredData = 40056;
/// "A launch of the application is already in progress"
constexpr int32_t cLaunchInProgress = 40057;
/// "There is a problem communicating with the server process that maintains the L..."
constexpr int32_t cLaunchServicesServerProblem = 40058;
/// "The filename extension to be hidden cannot be hidden"
constexpr int32_t cExtensionCannotBeHidden = 40059;
/// "Application version not found"
constexpr int32_t cApplicationVersionNotFound = 40060;
/// "Package root not found"
constexpr int32_t cPackageRootNotFound = 40061;
/// "Framework root not found"
constexpr int32_t cFrameworkRootNotFound = 40062;
/// "Unique file or folder can't be created"
constexpr int32_t cNoUniqueName = 40063;
/// "User does not have the correct access to the file"
constexpr int32_t cNoAccess = 40064;
/// "Destination file already exists"
constexpr int32_t cDestinationExists = 40065;
/// "Path is not relative"
constexpr int32_t cPathNotRelative = 40066;
/// "Path is not absolute"
constexpr int32_t cPathNotAbsolute = 40067;
/// "Invalid path"
constexpr int32_t cInvalidPath = 40068;
/// "Application root not found"
constexpr int32_t cApplicationRootNotFound = 40069;
/// "Bundle reference not found"
constexpr int32_t cBundleReferenceNotFound = 40070;
/// "A Win32 Hresult Error has occurred"
constexpr int32_t cHResultError = 40071;
/// "A Win32 Shell Error has occurred"
constexpr int32_t cShellError = 40072;
/// "A Win32 System Error has occurred"
constexpr int32_t cSystemError = 40073;
/// "A UNIX System Error has occurred"
constexpr int32_t cUnixSystemError = 40074;
/// "Moving %1 to %2"
constexpr int32_t cMoving = 40075;
/// "Copying %1 to %2"
constexpr int32_t cCopying = 40076;
/// "Copying permissions from %1 to %2"
constexpr int32_t cCopyingPermissions = 40077;
/// "Creating Alias %1 to %2"
constexpr int32_t cCreatingAlias = 40078;
/// "Opening %1 in the application %2"
constexpr int32_t cOpeningInApplication = 40079;
/// "URLs are not supported as path names"
constexpr int32_t cURLNotAPathName = 40090;
/// "Internal error. Files are not locked. Please contact Harbrix Support (support..."
constexpr int32_t cFilesNotLocked = 40091;
/// "Internal error. Could not lock."
constexpr int32_t cCouldNotLock = 40092;
/// "Internal error. The lock file is still in use."
constexpr int32_t cLockFileInUse = 40093;
/// "The application could not open %1 because the file was created by another use..."
constexpr int32_t cFileOfAnotherUser = 40094;
/// "Application %1 is not opened"
constexpr int32_t cApplicationNotOpened = 40100;
/// "Could not determine process number for %1"
constexpr int32_t cNoProcessNumber = 40101;
/// "Could not build AppleEvent, error code: %1"
constexpr int32_t cCouldNotBuildAppleEvent = 40102;
/// "Could not send AppleEvent, error code: %1"
constexpr int32_t cCouldNotSendAppleEvent = 40103;
/// "Could not launch %1, error code: %2"
constexpr int32_t cCouldNotLaunch = 40104;
/// "Application returned error code: %1"
constexpr int32_t cApplicationReturnedError = 40105;
/// "Application failed to execute the command"
constexpr int32_t cApplicationCommandFailed = 40106;
/// "Target application was not listening"
constexpr int32_t cTargetNotListening = 40150;
/// "Not all listening applications have received the broadcast"
constexpr int32_t cBroadcastNotReceived = 40151;
/// "Target application was not running"
constexpr int32_t cTargetNotRunning = 40152;
/// "The message you tried to send was too large"
constexpr int32_t cMessageTooLarge = 40153;
/// "Unknown IPC version"
constexpr int32_t cUnknownIPCVersion = 40154;
/// "The message does not contain any data"
constexpr int32_t cMessageWithoutData = 40155;
/// "Not enough space left for the specified write operation"
constexpr int32_t cNoSpaceToWrite = 40160;
/// "Not enough data left to read an object of the specified type"
constexpr int32_t cNoDataToRead = 40161;
/// "The specified shared memory identifier contains invalid characters"
constexpr int32_t cInvalidSharedMemoryID = 40162;
/// "Unknown error while reading from the shared memory"
constexpr int32_t cSharedMemoryReadError = 40163;
/// "Unknown error while writing to the shared memory"
constexpr int32_t cSharedMemoryWriteError = 40164;
/// "Could not open the specified shared memory"
constexpr int32_t cCouldNotOpenSharedMemory = 40165;
/// "Could not create the specified shared memory"
constexpr int32_t cCouldNotCreateSharedMemory = 40166;
/// "Could not map the specified shared memory"
constexpr int32_t cCouldNotMapSharedMemory = 40167;
/// "The specified shared memory was already created with another file size"
constexpr int32_t cSharedMemorySizeMismatch = 40168;
/// "Could not initialize the shared memory layer"
constexpr int32_t cSharedMemoryLayerFailed = 40169;
/// "Could not resize the shared memory"
constexpr int32_t cCouldNotResizeSharedMemory = 40170;
/// "Too many instances to the same shared memory object opened"
constexpr int32_t cTooManySharedMemoryInstances = 40171;
/// "The specified mutex could not be created"
constexpr int32_t cCouldNotCreateMutex = 40200;
/// "The specified mutex identifier contains invalid characters"
constexpr int32_t cInvalidMutexID = 40201;
/// "Could not lock the mutex"
constexpr int32_t cCouldNotLockMutex = 40202;
/// "Could not unlock the mutex"
constexpr int32_t cCouldNotUnlockMutex = 40203;
/// "Could not create the mutex (common resources lock)"
constexpr int32_t cCouldNotCreateResourceLock = 40204;
/// "Could not create event"
constexpr int32_t cCouldNotCreateEvent = 40205;
/// "Could not set event"
constexpr int32_t cCouldNotSetEvent = 40206;
/// "Could not release event"
constexpr int32_t cCouldNotReleaseEvent = 40207;
/// "Could not load the specified framework bundle"
constexpr int32_t cCouldNotLoadBundle = 40250;
/// "Could not load the specified method"
constexpr int32_t cCouldNotLoadMethod = 40251;
/// "Could not load the specified variable"
constexpr int32_t cCouldNotLoadVariable = 40252;
/// "System error, contact your System Administrator: "The system lacked the neces..."
constexpr int32_t cThreadNoResources = 40253;
/// "System error, contact your System Administrator: "Error creating thread: the ..."
constexpr int32_t cThreadInvalidAttributes = 40254;
/// "System error, contact your System Administrator: "Error creating thread: perm..."
constexpr int32_t cThreadPermissionDenied = 40255;
/// "System error, contact your System Administrator: "Error creating thread""
constexpr int32_t cThreadError = 40256;
/// "Random generator already initialised"
constexpr int32_t cRandomAlreadyInitialised = 40270;

// The plug-in's string table (the plug-in's UI layer registers the texts) and the Qt UI layer's.

/// "No current document"
constexpr int32_t cNoCurrentDocument = 30060001;
/// "Plug-in Error: %1"
constexpr int32_t cPluginError = 30060005;
/// "PDF Export command not found"
constexpr int32_t cPDFExportCommandNotFound = 30060006;
/// "Unable to execute PDF Export command"
constexpr int32_t cCannotExecutePDFExport = 30060007;
/// "Unable to retrieve PDF Export preferences"
constexpr int32_t cCannotRetrievePDFExportPrefs = 30060008;
/// "Unable to read job options. Reselect the job options setting under the Printer tab and ..."
constexpr int32_t cCannotReadJobOptions = 30060009;
/// "Unable to retrieve system file data"
constexpr int32_t cCannotRetrieveSystemFileData = 30060010;
/// "Font is Missing! Correct the following font and try again:"
constexpr int32_t cFontIsMissing = 30060011;
/// "Fonts are Missing! Correct the following fonts and try again:"
constexpr int32_t cFontsAreMissing = 30060012;
/// "Can't retrieve all fonts used in the document."
constexpr int32_t cCannotRetrieveFonts = 30060013;
/// "Pages" (the Qt UI layer's table)
constexpr int32_t cPages = 11010032;

} // namespace GMessageID

#endif // FRAMEWORK_CORE_GMESSAGEIDS_H
