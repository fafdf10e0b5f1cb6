# One interface target carries the language level, warnings and Qt strictness
# for every target of the project.
add_library(quorvix_options INTERFACE)
target_compile_features(quorvix_options INTERFACE cxx_std_20)
target_compile_options(quorvix_options INTERFACE -Wall -Wextra -Wpedantic
  # Records are aggregates filled by designated or partial initialisers.
  -Wno-missing-field-initializers)
target_compile_definitions(quorvix_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_NO_FOREACH
  QT_NO_KEYWORDS)
