/*
 * Pairs the embedded catalog array with its size in bytes, as sizeof reports it.
 */
#include "res/wx_catalog.h"

#include "res/wx_catalog_data.h"

WxCatalogBytes WxChineseCatalog() {
    return {kWxChineseCatalog, sizeof kWxChineseCatalog};
}
