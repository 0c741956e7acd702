/*
 * Holds the two lists that decide which ffmpeg readers may open an input. The first is a fixed
 * comma-separated list of allowed readers, handed out as one string in the form ffmpeg's whitelist
 * option takes. The second is a table of readers refused on purpose, each with its reason.
 * WhyRefused looks a name up in that table and otherwise falls back to one general reason, so any
 * reader ffmpeg rejects gets an explanation.
 */
#include "InputReaders.h"

namespace wmaspi {

namespace {

// FFmpeg 5.1's readers, by the first of their names, less the refused
// ones, as one list in ffmpeg's own form.
const char* const AllowedReaders =
    "3dostr,4xm,aa,aac,aax,ac3,ace,acm,act,adf,adp,ads,adx,aea,afc,aiff,aix,alaw,alias_pix,alp,amr,amrnb,"
    "amrwb,anm,apc,ape,apm,apng,aptx,aptx_hd,aqtitle,argo_asf,argo_brp,argo_cvg,asf,asf_o,ass,ast,au,av1,"
    "avi,avr,avs,avs2,avs3,bethsoftvid,bfi,bfstm,bin,bink,binka,bit,bitpacked,bmp_pipe,bmv,boa,"
    "brender_pix,brstm,c93,caf,cavsvideo,cdg,cdxl,cine,codec2,codec2raw,cri_pipe,data,daud,dcstr,"
    "dds_pipe,derf,dfa,dfpwm,dhav,dirac,dnxhd,dpx_pipe,dsf,dsicin,dss,dts,dtshd,dv,dvbsub,dvbtxt,dxa,ea,"
    "ea_cdata,eac3,epaf,exr_pipe,f32be,f32le,f64be,f64le,ffmetadata,film_cpk,filmstrip,fits,flac,flic,"
    "flv,frm,fsb,fwse,g722,g723_1,g726,g726le,g729,gdv,gem_pipe,genh,gif,gif_pipe,gsm,gxf,h261,h263,h264,"
    "hca,hcom,hevc,hnm,ico,idcin,idf,iff,ifv,ilbc,image2,image2pipe,ingenient,ipmovie,ipu,ircam,iss,iv8,"
    "ivf,ivr,j2k_pipe,jacosub,jpeg_pipe,jpegls_pipe,jpegxl_pipe,jv,kux,kvag,libgme,libopenmpt,live_flv,"
    "lmlm4,loas,lrc,luodat,lvf,lxf,m4v,matroska,mca,mcc,mgsts,microdvd,mjpeg,mjpeg_2000,mlp,mlv,mm,mmf,"
    "mods,moflex,mov,mp3,mpc,mpc8,mpeg,mpegts,mpegtsraw,mpegvideo,mpjpeg,mpl2,mpsub,msf,msnwctcp,msp,"
    "mtaf,mtv,mulaw,musx,mv,mvi,mxf,mxg,nc,nistsphere,nsp,nsv,nut,nuv,obu,ogg,oma,paf,pam_pipe,pbm_pipe,"
    "pcx_pipe,pfm_pipe,pgm_pipe,pgmyuv_pipe,pgx_pipe,phm_pipe,photocd_pipe,pictor_pipe,pjs,pmp,png_pipe,"
    "pp_bnk,ppm_pipe,psd_pipe,psxstr,pva,pvf,qcp,qdraw_pipe,qoi_pipe,r3d,rawvideo,realtext,redspark,rl2,"
    "rm,roq,rpl,rsd,rso,s16be,s16le,s24be,s24le,s32be,s32le,s337m,s8,sami,sbc,sbg,scc,scd,sdr2,sds,sdx,"
    "ser,sga,sgi_pipe,shn,siff,simbiosis_imx,sln,smjpeg,smk,smush,sol,sox,spdif,srt,stl,subviewer,"
    "subviewer1,sunrast_pipe,sup,svag,svs,swf,tak,tedcaptions,thp,tiertexseq,tiff_pipe,tmv,truehd,tta,"
    "tty,txd,ty,u16be,u16le,u24be,u24le,u32be,u32le,u8,v210,v210x,vag,vbn_pipe,vc1,vc1test,vidc,vividas,"
    "vivo,vmd,voc,vpk,vplayer,vqf,w64,wav,wc3movie,webm_dash_manifest,webp_pipe,webvtt,wsaud,wsd,wsvqa,"
    "wtv,wv,wve,xa,xbin,xbm_pipe,xmv,xpm_pipe,xvag,xwd_pipe,xwma,yop,yuv4mpegpipe";

} // namespace

// Built once on the first call and returned by reference, so every caller sees the same table. Its
// entries point at string literals, which stay valid for the whole run.
const std::vector<RefusedReader>& RefusedReaders()
{
    // Each reason is worded to follow "refused: " and has no closing period, because
    // RewriteRefusal appends ".\n" itself. With a duplicate name, the first entry wins in
    // WhyRefused.
    static const std::vector<RefusedReader> readers{
        {"concat", "a concat list (ffconcat) names other files to be read in its place"},
        {"hls", "an HLS playlist names other files or network addresses to be read in its place"},
        {"dash", "a DASH manifest names other files or network addresses to be read in its place"},
        {"imf", "an IMF composition names other files to be read in its place"},
        {"vobsub", "a VobSub index reads a second file named after it"},
        {"svg_pipe", "an SVG picture may name other files to be drawn into it"},
        {"sdp", "a session description makes ffmpeg receive streams from the network"},
        {"rtp", "it receives a stream from the network"},
        {"rtsp", "it receives a stream from the network"},
        {"sap", "it listens to the network for session announcements"},
        {"lavfi", "a filter graph can open any file or address"},
        {"alsa", "it records from a device, not a file"},
        {"fbdev", "it records from a device, not a file"},
        {"iec61883", "it records from a device, not a file"},
        {"jack", "it records from a device, not a file"},
        {"kmsgrab", "it records the screen, not a file"},
        {"libcdio", "it reads a disc drive, not a file"},
        {"libdc1394", "it records from a device, not a file"},
        {"openal", "it records from a device, not a file"},
        {"oss", "it records from a device, not a file"},
        {"pulse", "it records from a sound server, not a file"},
        {"video4linux2", "it records from a device, not a file"},
        {"x11grab", "it records the screen, not a file"},
    };
    return readers;
}

const std::string& AllowedReaderList()
{
    // The literal is turned into a std::string only once. The reference this returns stays valid
    // for the program's life and is never rebuilt.
    static const std::string list = AllowedReaders;
    return list;
}

std::string WhyRefused(const std::string& reader)
{
    // Linear search that compares the contents of the std::string with each entry's C string. The
    // table is short, so no index is kept.
    for (const RefusedReader& refused : RefusedReaders()) {
        if (reader == refused.name)
            return refused.why;
    }
    // Reached for any name that is not in the table, such as a reader a later ffmpeg adds, and
    // also for an empty name.
    return "it is not among the readers known to read only the file they are given";
}

} // namespace wmaspi
