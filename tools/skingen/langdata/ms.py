INSTALL = {
    "select_language_text": "Pilih Bahasa : ",
    "install_btn": "Pasang",
    "install_setting": "Tetapan Pemasangan",
    "license_link": "{f 1}{c #000000}Saya bersetuju dengan{/c}{/f} {f 1}{a}{u}{c @ACCENT@}Perjanjian Lesen @MAKER@{/c}{/u}{/a}{/f}",
    "browser_btn": "Semak imbas",
    "space_need": "Ruang diperlukan : 2.3M",
    "space_free": "Ruang tersedia : %.1fGB",
    "install_label": "{f 4}{c #000000}Sedang memasang, sila tunggu...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} selesai.{/c}{/f}",
    "install_path_text": "Pasang ke : ",
    "install_minbtn": "Sembunyi",
    "install_closebtn": "Tutup",
    "finish_label": "@PRODUCT@ telah berjaya dipasang pada komputer anda!",
    "start_app": "Mula",
    "agree_improvement": "Sertai Program Penambahbaikan Pengalaman Pengguna",
    "extra_text": "Versi terkini @PRODUCT@ akan dimuat turun semasa pemasangan.",
    "text_fail_retry": "{f 18}Pemasangan gagal, sila cuba lagi.{/f}",
    "retry_btn": "Cuba lagi",
    "text_fail_advice": "{f 19}{c #555555}Pemasangan program gagal. Anda boleh cuba memasangnya semula, atau terus memuat turun {/c}{/f}{f 19}{a}{u}{c @ACCENT@}fail pakej pemasangan{/c}{/u}{/a}{/f}{f 19}{c #555555} dan memasangnya.{/c}{/f}",
    "anima_text_1": "Kosongkan ruang cakera dengan satu klik: @NAME@ mencari fail sampah, cache dan pendua dengan selamat.",
    "anima_text_2": "Percepatkan PC anda dengan mengawal program permulaan supaya Windows sentiasa berjalan lancar.",
    "anima_text_3": "Lindungi privasi anda dengan memadam kesan pelayaran dan sejarah aktiviti secara selamat.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Selepas program dipasang, sila klik pintasan @PRODUCT@ pada desktop untuk melancarkan program.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}Anda telah pun memasang @PRODUCT@ pada komputer anda.{/c}{/f}",
    "ReplaceQueText": "Adakah anda mahu menggantikannya?",
    "CancelDesText": "{f 1}Adakah anda pasti mahu membatalkan pemasangan @PRODUCT@?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ sedang berjalan. Jika anda mahu memasangnya semula, sila tutup program terlebih dahulu!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Folder pemasangan tidak dapat dicipta. Sila pilih folder lain.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Ya",
    "NoText": "Tidak",
    "ReplaceText": "Ganti",
    "CancelText": "Batal",
    "InstallRunTimeOutDesText": "{f 1}Pemasangan mengambil masa terlalu lama. Sila pasang semula.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}Pengesahan MD5 gagal, sila pasang semula{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Gagal menyambung ke pelayan, sila pasang semula{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Tiada sambungan rangkaian. Sila semak rangkaian anda dan pasang semula.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}Muat turun anda telah terganggu. Sila semak sama ada rangkaian disambungkan dengan betul.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Sahkan",
    "NoEnoughSpaceDesText": "{f 1}Ruang cakera tidak mencukupi! Sila tukar laluan storan.{/c}{/f}",
    "OkButtonText": "OK",
}

LICENSE = """\
# Perjanjian Lesen Pengguna Akhir @PRODUCT@

Sila baca perjanjian ini dengan teliti sebelum anda memasang atau menggunakan @PRODUCT@ ("Perisian"). Dengan memasang atau menggunakan Perisian, anda bersetuju untuk terikat dengan perjanjian ini. Jika anda tidak bersetuju, jangan pasang atau gunakan Perisian.

# 1. Pemberian lesen
@COMPANY@ ("@MAKER@") memberi anda lesen peribadi, bukan eksklusif dan tidak boleh dipindah milik untuk memasang dan menggunakan Perisian pada komputer yang anda miliki atau kawal, tertakluk pada terma perjanjian ini.

# 2. Sekatan
Anda tidak boleh menjual, menyewakan, memajakkan atau memberikan sublesen Perisian; mengubah suai, melakukan kejuruteraan songsang, menyahhimpun atau membongkar Perisian, kecuali setakat yang dibenarkan secara nyata oleh undang-undang yang terpakai; atau membuang sebarang notis hak cipta atau notis lain daripada Perisian.

# 3. Kemas kini
Perisian mungkin menyemak dan memuat turun kemas kini untuk memastikan ciri dan perlindungannya sentiasa terkini. Kemas kini tertakluk pada perjanjian ini melainkan ia disertakan dengan terma tersendiri.

# 4. Privasi
Perisian menghantar maklumat teknikal tanpa nama, seperti versi Windows, bahasa antara muka dan keputusan pemasangan, untuk membantu kami menambah baik produk kami. Jika anda menyertai Program Penambahbaikan Pengalaman Pengguna, statistik penggunaan tanpa nama juga akan dihantar. Fail peribadi anda tidak pernah dikumpulkan.

# 5. Pemilikan
Perisian dilesenkan, bukan dijual. @MAKER@ dan pemberi lesennya mengekalkan semua hak, hak milik dan kepentingan dalam Perisian, termasuk semua hak harta intelek.

# 6. Tiada waranti
Perisian disediakan "sebagaimana adanya", tanpa sebarang waranti, sama ada nyata atau tersirat, termasuk waranti kebolehdagangan, kesesuaian untuk tujuan tertentu dan ketidaklanggaran.

# 7. Had liabiliti
Setakat maksimum yang dibenarkan oleh undang-undang, @MAKER@ tidak bertanggungjawab atas sebarang kerosakan tidak langsung, sampingan, khas atau berbangkit, atau atas sebarang kehilangan data atau keuntungan, yang timbul daripada penggunaan atau ketidakupayaan untuk menggunakan Perisian.

# 8. Penamatan
Perjanjian ini berkuat kuasa sehingga ditamatkan. Ia tamat secara automatik jika anda gagal mematuhi mana-mana termanya. Anda kemudiannya mesti menyahpasang Perisian dan memusnahkan semua salinannya.

# 9. Undang-undang yang mentadbir
Perjanjian ini ditadbir oleh undang-undang negara tempat pejabat berdaftar @MAKER@ terletak, tanpa mengambil kira peruntukan konflik undang-undangnya.

\u00a9 @COMPANY@. Hak cipta terpelihara.
"""
