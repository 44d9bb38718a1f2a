#include "export/ZKScoxpParam.h"
#include "export/prefs/ZKScoxpPrefs.h"

void ZKScoxpPrefs::CopyExportPrefsFromParam(const ZKScoxpParam& param) {
    fPageMode = param.PageMode();
    fPageAspect = param.PageAspect();
    fPageCount = param.UserPageCount();
    fPageOverlap = param.UserPageOverlap();
    fImageType = param.ImageType();
    fImageQuality = param.StoredImageQuality();
    fMovieType = param.MovieType();
    fMovieImgType = param.MovieImgType();
    fMovieImgQuality = param.StoredMovieImgQuality();
    fMovieSndType = param.MovieSndType();
    fMovieSndQuality = param.StoredMovieSndQuality();
    fOptionFlags = param.OptionFlags();
}

void ZKScoxpPrefs::CopyExportPrefsToParam(ZKScoxpParam* param) const {
    // The count is taken last: in mode 2 it is compared with the maximum that the mode, aspect,
    // overlap and options give. Formats that the tables do not know become the defaults, as
    // reading the settings makes them.
    param->SetPageMode(fPageMode);
    param->SetPageAspect(fPageAspect);
    param->SetPageOverlap(fPageOverlap);
    param->SetOptionFlags(fOptionFlags);
    param->SetPageCount(fPageCount);
    param->SetImageType(ZKScoxpTypes::ImageType(fImageType.Name(), true));
    param->SetImageQuality(fImageQuality);
    param->SetMovieType(ZKScoxpTypes::MovieType(fMovieType.Name(), true));
    param->SetMovieImgType(param->MovieType().ImgType(fMovieImgType.Name()));
    param->SetMovieImgQuality(fMovieImgQuality);
    param->SetMovieSndType(param->MovieType().SndType(fMovieSndType.Name()));
    param->SetMovieSndQuality(fMovieSndQuality);
}
