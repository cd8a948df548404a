#!/usr/bin/env bash
# Installs what both builds need on a fresh Debian 12 machine (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update -qq
apt-get install -y -qq --no-install-recommends \
  build-essential cmake ninja-build pkg-config git python3 \
  googletest libgtest-dev libgmock-dev libbenchmark-dev libjemalloc-dev libmimalloc-dev \
  g++-mingw-w64-i686-posix wine wine32:i386 \
  locales unicode-data tzdata \
  libboost1.81-dev zlib1g-dev libopencv-imgproc-dev libz-mingw-w64-dev libtiff-tools libtiff-dev libqpdf-dev \
  libcairo2-dev poppler-utils \
  libgcrypt20-dev libgcrypt-mingw-w64-dev openssl \
  jbig2dec libjbig2dec0-dev \
  libjpeg62-turbo-dev libjpeg-turbo-progs libopenjp2-7-dev libopenjp2-tools \
  qtbase5-dev qttools5-dev-tools libminizip-dev zip unzip clang libclang-rt-14-dev \
  qpdf xvfb xauth >/dev/null
# A non-C locale for the tests that prove number text ignores the C locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE.utf8$'; then
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
