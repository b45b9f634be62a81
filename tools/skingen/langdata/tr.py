INSTALL = {
    "select_language_text": "Dil Seçin : ",
    "install_btn": "Yükle",
    "install_setting": "Yükleme Ayarları",
    "license_link": "{f 1}{c #000000}Okudum ve kabul ediyorum:{/c}{/f} {f 1}{a}{u}{c @ACCENT@}@MAKER@ Lisans Sözleşmesi{/c}{/u}{/a}{/f}",
    "browser_btn": "Gözat",
    "space_need": "Gereken alan : 2.3M",
    "space_free": "Kullanılabilir alan : %.1fGB",
    "install_label": "{f 4}{c #000000}Yükleniyor, lütfen bekleyin...{/c} {/f}{f 0}{c @ACCENT@}%0.f%%{/c}{/f}{f 4}{c #000000} tamamlandı.{/c}{/f}",
    "install_path_text": "Yükleme konumu : ",
    "install_minbtn": "Gizle",
    "install_closebtn": "Kapat",
    "finish_label": "@PRODUCT@ bilgisayarınıza başarıyla yüklendi!",
    "start_app": "Başlat",
    "agree_improvement": "Kullanıcı Deneyimini Geliştirme Programına katıl",
    "extra_text": "Yükleme sırasında @PRODUCT@ uygulamasının en son sürümü indirilecektir.",
    "text_fail_retry": "{f 18}Yükleme başarısız oldu, lütfen tekrar deneyin.{/f}",
    "retry_btn": "Tekrar dene",
    "text_fail_advice": "{f 19}{c #555555}Programın yüklenmesi başarısız oldu. Yeniden yüklemeyi deneyebilir ya da {/c}{/f}{f 19}{a}{u}{c @ACCENT@}kurulum paketi dosyasını{/c}{/u}{/a}{/f}{f 19}{c #555555} doğrudan indirip yükleyebilirsiniz.{/c}{/f}",
    "anima_text_1": "Tek tıklamayla disk alanı açın: @NAME@ gereksiz dosyaları, önbellekleri ve kopyaları güvenle bulur.",
    "anima_text_2": "Başlangıç programlarını yöneterek bilgisayarınızı hızlandırın ve Windows'un akıcı çalışmasını sağlayın.",
    "anima_text_3": "Tarama izlerini ve etkinlik geçmişini güvenle temizleyerek gizliliğinizi koruyun.",
    "anima_text_4": "",
    "anima_text_5": "",
}

MESSAGE = {
    "ClickShortcutToLaunchText": "Program yüklendikten sonra başlatmak için masaüstündeki @PRODUCT@ kısayoluna tıklayın.",
    "FinshDesText": "",
    "FinshQueText": "",
    "ReplaceDesText": "{f 1}@PRODUCT@ bilgisayarınızda zaten yüklü.{/c}{/f}",
    "ReplaceQueText": "Değiştirmek istiyor musunuz?",
    "CancelDesText": "{f 1}@PRODUCT@ yüklemesini iptal etmek istediğinizden emin misiniz?{/c}{/f}",
    "CancelQueText": "",
    "AppExistDesText": "{f 1}@PRODUCT@ şu anda çalışıyor. Yeniden yüklemek istiyorsanız lütfen önce programı kapatın!{/c}{/f}",
    "AppExistQueText": "",
    "PathErrorDesText": "{f 1}Yükleme klasörü oluşturulamıyor. Lütfen başka bir klasör seçin.{/c}{/f}",
    "PathErrorQueText": "",
    "YesText": "Evet",
    "NoText": "Hayır",
    "ReplaceText": "Değiştir",
    "CancelText": "İptal",
    "InstallRunTimeOutDesText": "{f 1}Yükleme çok uzun sürüyor. Lütfen yeniden yükleyin.{/c}{/f}",
    "InstallRunTimeOutQueText": "",
    "MD5FailDesText": "{f 1}MD5 doğrulaması başarısız oldu, lütfen yeniden yükleyin{/c}{/f}",
    "MD5FailQueText": "",
    "UrlFailDexText": "{f 1}Sunucuya bağlanılamadı, lütfen yeniden yükleyin{/c}{/f}",
    "UrlFailQueText": "",
    "InternetFailDesText": "{f 1}Ağ bağlantısı yok. Lütfen ağınızı kontrol edip yeniden yükleyin.{/c}{/f}",
    "InternetFailQueText": "",
    "InternetTimeoutDesText": "{f 1}İndirme işleminiz kesildi. Lütfen ağın düzgün bağlı olup olmadığını kontrol edin.{/c}{/f}",
    "InternetTimeoutQueText": "",
    "ConfirmText": "Onayla",
    "NoEnoughSpaceDesText": "{f 1}Yetersiz disk alanı! Lütfen kayıt konumunu değiştirin.{/c}{/f}",
    "OkButtonText": "Tamam",
}

LICENSE = """\
# @PRODUCT@ Son Kullanıcı Lisans Sözleşmesi

@PRODUCT@ uygulamasını ("Yazılım") yüklemeden veya kullanmadan önce lütfen bu sözleşmeyi dikkatle okuyun. Yazılımı yükleyerek veya kullanarak bu sözleşmeyle bağlı olmayı kabul etmiş olursunuz. Kabul etmiyorsanız Yazılımı yüklemeyin veya kullanmayın.

# 1. Lisans verilmesi
@COMPANY@ ("@MAKER@"), bu sözleşmenin koşullarına tabi olarak, Yazılımı sahip olduğunuz veya denetiminizdeki bilgisayarlara yüklemeniz ve kullanmanız için size kişisel, münhasır olmayan ve devredilemez bir lisans verir.

# 2. Kısıtlamalar
Yazılımı satamaz, kiralayamaz, ödünç veremez veya alt lisanslayamazsınız; yürürlükteki yasaların açıkça izin verdiği durumlar dışında Yazılımı değiştiremez, tersine mühendislik uygulayamaz, kaynak koda dönüştüremez veya parçalarına ayıramazsınız; Yazılımdaki telif hakkı bildirimlerini veya diğer bildirimleri kaldıramazsınız.

# 3. Güncellemeler
Yazılım, özelliklerini ve korumasını güncel tutmak için güncellemeleri denetleyip indirebilir. Kendi koşullarıyla birlikte gelmedikçe güncellemeler de bu sözleşmeye tabidir.

# 4. Gizlilik
Yazılım, ürünlerimizi geliştirmemize yardımcı olmak için Windows sürümü, arayüz dili ve yükleme sonucu gibi anonim teknik bilgiler gönderir. Kullanıcı Deneyimini Geliştirme Programına katılırsanız anonim kullanım istatistikleri de gönderilir. Kişisel dosyalarınız hiçbir zaman toplanmaz.

# 5. Mülkiyet
Yazılım satılmaz, lisanslanır. Tüm fikri mülkiyet hakları dahil olmak üzere Yazılım üzerindeki tüm haklar, mülkiyet ve menfaatler @MAKER@ ve lisans verenlerine aittir.

# 6. Garanti reddi
Yazılım, ticari elverişlilik, belirli bir amaca uygunluk ve ihlal etmeme garantileri dahil olmak üzere, açık veya zımni hiçbir garanti olmaksızın "olduğu gibi" sağlanır.

# 7. Sorumluluğun sınırlandırılması
Yasaların izin verdiği azami ölçüde @MAKER@, Yazılımın kullanılmasından veya kullanılamamasından doğan dolaylı, arızi, özel veya sonuç olarak ortaya çıkan zararlardan ya da veri veya kâr kayıplarından sorumlu değildir.

# 8. Fesih
Bu sözleşme feshedilene kadar yürürlükte kalır. Koşullarından herhangi birine uymamanız durumunda sözleşme kendiliğinden sona erer. Bu durumda Yazılımı kaldırmanız ve tüm kopyalarını imha etmeniz gerekir.

# 9. Uygulanacak hukuk
Bu sözleşme, kanunlar ihtilafı kuralları dikkate alınmaksızın, @MAKER@ şirketinin kayıtlı merkezinin bulunduğu ülkenin yasalarına tabidir.

\u00a9 @COMPANY@. Tüm hakları saklıdır.
"""
