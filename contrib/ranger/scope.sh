#!/bin/sh
# ranger: previews of music files by Sondrix. Use this file as
# ~/.config/ranger/scope.sh, or copy its two sondrix-preview steps to the top
# of your own (ranger --copy-config=scope).
# ranger runs: scope.sh PATH WIDTH HEIGHT IMAGE_CACHE_PATH PREVIEW_IMAGES
# and reads the exit code: 0 show the output (made again when the pane
# changes), 2 show the file as text, 5 show the output (kept), 1 nothing.
# ranger turns previews off when run as root.
FILE_PATH=$1 PV_WIDTH=$2 PV_HEIGHT=$3
FILE_EXTENSION_LOWER=$(printf '%s' "${FILE_PATH##*.}" | tr '[:upper:]' '[:lower:]')

# The report follows the pane's size, so it is made again on a resize. A
# file Sondrix cannot read is left to ranger (--music-only).
case $FILE_EXTENSION_LOWER in
669|a2m|a2t|abk|ac1d|ahx|amd|amf|ams|arch|bam|c67|cff|chan|coco|crb|d00|dbm|dfm|di|digi|dmf|dmo|dsm|dsym|dtm|emod|eu|far|fcm|fmt|fnk|fuchs|fuz|gdm|gmc|gt2|gtk|hrt|hsc|hsp|hvl|ice|imf|ims|it|j2b|kris|ksm|lax|liq|m15|mdl|med|mfp|mgt|mmd0|mmd1|mmd2|mmd3|mo3|mod|mp|mp1|mp2|mp3|mpa|mt2|mtm|mtr|musx|np|np1|np2|np3|nru|nst|ntp|okt|okta|p40|p41|p4x|p50|p60|p61|pac|pha|plm|pm|pm01|pm20|pm40|pmz|pp10|pp21|pp30|pru1|pru2|psm|pt36|ptm|pwr|qc|rad|rtm|s3m|sa2|sat|sb2|sfx|sfx2|skyt|st26|stim|stk|stm|stp|sts|stx|symmod|tdd|thx|tit|tp1|tp2|tp3|ult|uni|unic|unic2|wav|wn|wow|xad|xann|xm|xt|zen)
    sondrix-preview --music-only "$FILE_PATH" "$PV_WIDTH" "$PV_HEIGHT" && exit 0
    ;;
esac

# Text as ranger shows it; other files by their contents (mod.title,
# song.xm.gz, song.mdz, a module without an extension), else as ranger's
# own scope.sh ends: what file(1) says.
case $(file -b --mime-type -- "$FILE_PATH") in
text/*) exit 2 ;;
esac
sondrix-preview --music-only "$FILE_PATH" "$PV_WIDTH" "$PV_HEIGHT" && exit 0
file -b -- "$FILE_PATH" && exit 5
exit 1
