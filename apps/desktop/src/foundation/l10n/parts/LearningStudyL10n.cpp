/*
 * Defines the Chinese and English messages for loading, downloading and showing a handout, plus
 * the label for images. It consists of two tables of fixed texts, one for each language.
 */
#include "apps/desktop/src/foundation/l10n/parts/LearningStudyL10n.h"

namespace zp {

#define ZH(name, text) ZP_L10N_TEXT(LearningStudyZhL10n, name, text)
// A missing source, a missing local file, a failed download, an unmatched section and an empty
// section each have their own message, so callers must keep these cases apart.
ZH(learningBodyLoading, "正在读取讲义…")
ZH(learningBodyDownloading, "正在下载讲义…")
ZH(learningBodyNoSource, "这条资料还没有讲义文件")
ZH(learningBodyFileMissing, "本机找不到讲义文件，请先下载")
ZH(learningBodyDownloadFailed, "讲义下载失败")
ZH(learningBodyNoMatch, "讲义里找不到这一节")
ZH(learningBodyEmptySection, "这一节还没有正文")
ZH(learningBodyRetry, "重试")
ZH(learningImageLabel, "图片")
#undef ZH

#define EN(name, text) ZP_L10N_TEXT(LearningStudyEnL10n, name, text)
EN(learningBodyLoading, "Loading handout…")
EN(learningBodyDownloading, "Downloading handout…")
EN(learningBodyNoSource, "This material has no handout file")
EN(learningBodyFileMissing, "Handout file not found; download it first")
EN(learningBodyDownloadFailed, "Failed to download the handout")
EN(learningBodyNoMatch, "This section is not in the handout")
EN(learningBodyEmptySection, "This section has no text yet")
EN(learningBodyRetry, "Retry")
EN(learningImageLabel, "Image")
#undef EN

} // namespace zp
